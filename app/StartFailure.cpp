// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartFailure.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace ws {
namespace {

// Enough to hold what a failed platform start says before its fatal message.
constexpr qsizetype kKeptMessages = 8;

QtMessageHandler previousHandler = nullptr;
QMutex keptLock;
QStringList kept;  // guarded by keptLock; messages arrive from any thread

// Runs program with arguments, searched in PATH, and waits for it; true when it ran and said
// it succeeded. The helpers are those of Unix desktops; elsewhere there are none.
bool runHelper(const QByteArray& program, const QList<QByteArray>& arguments) {
#ifdef Q_OS_UNIX
    std::vector<char*> argv;
    QByteArray name = program;
    argv.push_back(name.data());
    QList<QByteArray> copies = arguments;
    for (QByteArray& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, name.constData(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#else
    Q_UNUSED(program);
    Q_UNUSED(arguments);
    return false;
#endif
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type == QtDebugMsg || type == QtInfoMsg) return;

    QStringList messages;
    {
        const QMutexLocker locker(&keptLock);
        kept.append(message);
        if (kept.size() > kKeptMessages) kept.removeFirst();
        if (type != QtFatalMsg) return;
        messages = kept;
    }
    showStartFailure(startFailureText(messages));
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

void catchStartFailures() { previousHandler = qInstallMessageHandler(handleMessage); }

QString startFailureText(const QStringList& messages) {
    return QStringLiteral("Wheelsight cannot start.\n\n") + messages.join(QLatin1Char('\n'));
}

bool showStartFailure(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const QByteArray title = "Wheelsight";
    struct Helper {
        QByteArray program;
        QList<QByteArray> arguments;
    } const helpers[] = {
        {"zenity", {"--error", "--title=" + title, "--no-markup", "--text=" + utf8}},
        {"kdialog", {"--title", title, "--error", utf8}},
        {"xmessage", {"-center", utf8}},
        {"notify-send", {"--urgency=critical", title, utf8}},
    };
    for (const Helper& helper : helpers)
        if (runHelper(helper.program, helper.arguments)) return true;
    return false;
}

}  // namespace ws
