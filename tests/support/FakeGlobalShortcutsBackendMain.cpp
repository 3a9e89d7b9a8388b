// The tests' fake global shortcuts backend as a program of its own, for checks by hand and by
// script behind a real xdg-desktop-portal on a session bus: fake_global_shortcuts
// It prints "ready" once it owns its name, then reads one command a line from standard input and
// answers each with one line:
//   press ID / release ID      Activated / Deactivated of the shortcut: "sessions N"
//   answer add|cancel          how the next dialogs are answered: "ok"
//   assign ID TRIGGER…         the trigger the dialog gives ID ("Press <Control><Super>b"): "ok"
//   binds                      every bind asked for so far, one a line, then "end"
// It writes the portal file and configuration the frontend needs into the folder given as its
// first argument, when one is given.
#include "tests/support/FakeGlobalShortcutsBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString portals = app.arguments().value(1);
    if (!portals.isEmpty()) {
        QDir().mkpath(portals);
        QFile portal(portals + QStringLiteral("/brimlarktest.portal"));
        QFile configuration(portals + QStringLiteral("/brimlarktest-portals.conf"));
        if (!portal.open(QIODevice::WriteOnly) || !configuration.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the portal files into %s\n", qPrintable(portals));
            return 1;
        }
        portal.write("[portal]\nDBusName=" + FakeGlobalShortcutsBackend::busName().toUtf8() +
                     "\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts;\nUseIn=brimlarktest\n");
        configuration.write(
            "[preferred]\ndefault=none\norg.freedesktop.impl.portal.GlobalShortcuts=brimlarktest\n");
    }
    auto backend = FakeGlobalShortcutsBackend::start();
    if (!backend) {
        std::fprintf(stderr, "cannot take %s on the session bus\n",
                     qPrintable(FakeGlobalShortcutsBackend::busName()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QTextStream input(stdin);
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        QString line;
        if (!input.readLineInto(&line)) {
            QCoreApplication::quit();
            return;
        }
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        QString answer = QStringLiteral("unknown command");
        if (command == QLatin1String("press") || command == QLatin1String("release")) {
            const int sessions = command == QLatin1String("press") ? backend->press(words.value(1))
                                                                   : backend->release(words.value(1));
            answer = QStringLiteral("sessions %1").arg(sessions);
        } else if (command == QLatin1String("answer")) {
            backend->setAnswer(words.value(1) == QLatin1String("cancel")
                                   ? FakeGlobalShortcutsBackend::Answer::cancel
                                   : FakeGlobalShortcutsBackend::Answer::add);
            answer = QStringLiteral("ok");
        } else if (command == QLatin1String("assign")) {
            backend->assignInDialog(words.value(1), words.mid(2).join(QLatin1Char(' ')));
            answer = QStringLiteral("ok");
        } else if (command == QLatin1String("binds")) {
            const QStringList binds = backend->binds();
            const QStringList parents = backend->parentWindows();
            for (qsizetype i = 0; i < binds.size(); ++i)
                std::printf("%s (parent %s)\n", qPrintable(binds.at(i)), qPrintable(parents.value(i)));
            answer = QStringLiteral("end");
        }
        std::printf("%s\n", qPrintable(answer));
        std::fflush(stdout);
    });
    return app.exec();
}
