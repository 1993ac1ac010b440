// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "tests/QtPrinters.h"

#include "table/UserFolder.h"

namespace ws {
namespace {

// Checks that a "user" folder beside the program wins over the documents folder.
TEST(UserFolderTest, APortableUserFolderComesFirstElseOneInTheDocumentsIsCreated) {
    QTemporaryDir root;
    const QDir base(root.path());
    base.mkpath("portable/user");
    base.mkpath("installed");
    base.mkpath("documents");
    const struct {
        const char* program;
        const char* expected;
    } cases[] = {
        {"portable", "portable/user"},
        {"installed", "documents/Wheelsight"},
    };
    // The Wheelsight folder is not among those made above, so its existence shows that UserFolder
    // created it; the portable one was there before and is returned as it is.
    for (const auto& c : cases) {
        const QString folder = UserFolder(base.filePath(c.program), base.filePath("documents"));
        EXPECT_EQ(folder, base.filePath(c.expected)) << c.program;
        EXPECT_TRUE(QDir(folder).exists()) << c.program;
    }
}

}  // namespace
}  // namespace ws
