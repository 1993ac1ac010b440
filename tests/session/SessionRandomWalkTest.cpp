// SPDX-License-Identifier: GPL-3.0-or-later
// The session's random walk in ctest: a few seeded days of a few hundred actions each.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>

#include "tests/session/SessionWalk.h"

namespace ws {
namespace {

class SessionRandomWalkTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(SessionRandomWalkTest, EveryActionKeepsTableFilesReportAndHistoryInAgreement) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SessionWalk walk(folder.path());
    std::mt19937 random(GetParam());
    for (int i = 0; i < 400; ++i) {
        const std::uint32_t choice = random();
        const std::uint32_t argument = random();
        const QString broken = walk.act(choice, argument);
        ASSERT_TRUE(broken.isEmpty()) << "seed " << GetParam() << ", action " << i << ":\n" << broken.toStdString();
    }
    EXPECT_GE(walk.mostMeasured(), 3) << "the walk measured";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SessionRandomWalkTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace ws
