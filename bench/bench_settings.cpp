// Times saving and restoring the wizard's choices with many subjects, as the user meets them:
// the real main window (offscreen) closed with its subjects (the save) and a new one started on
// what was saved (the start-up with its restore, in a new process as at a program start, so the
// file is read afresh), through the real settings store in a private per-user folder. In the
// same run, as references: a new window started on an empty store, and a bare QSettings file
// written with the same keys and values and read back key by key (also in a new process).
// Run by hand: QT_QPA_PLATFORM=offscreen ./bench_settings [subjects...]  (16000 8000 by default)
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "store/DatabaseConnection.h"
#include "store/SettingsStore.h"
#include "wizard/frmMain.h"

#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// A subject of the usual length, different for every number.
QString subjectText(int n)
{
    return QStringLiteral("Subject line number %1 for the settings benchmark").arg(n);
}

// One program folder with its rw.mdb and its one progress window, as the program makes them.
struct Program {
    TempProgramDir dir;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    frmWS ws{pump};
    ServerWork work{ws, prompter, pump, clock, dir.paths()};

    Program()
    {
        createDatabaseFile(dir.paths().databaseFile());
        ws.setWork(&work);
    }

    // A main window through its start-up (which restores the saved choices); seconds taken.
    std::unique_ptr<frmMain> start(double* seconds)
    {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<frmMain>(dir.paths(), prompter, pump, work);
        ws.setWizard(w.get());
        if (!w->Form_Load())
            std::printf("(start-up refused)\n");
        *seconds = t.nsecsElapsed() / 1e9;
        return w;
    }
};

void clearStore()
{
    SettingsStore store;
    store.removeSection();
    store.sync();
}

// Runs this program again with `arguments` (same per-user folder); the words it printed.
QStringList inNewProcess(const QStringList& arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(600000))
        std::printf("(the new process did not finish)\n");
    return QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
}

struct Figures {
    double save = 0, restore = 0, emptyStart = 0, rawWrite = 0, rawRead = 0;
    int restored = 0;
};

Figures measure(int subjects, const QString& rawFile)
{
    Figures f;
    Program program;
    clearStore();
    {
        double ignored = 0;
        program.start(&f.emptyStart);
        std::unique_ptr<frmMain> w = program.start(&ignored);
        for (int i = 1; i <= subjects; ++i)
            w->lstSubjects->addItem(subjectText(i));
        QElapsedTimer t;
        t.start();
        w->close(); // saves the choices
        f.save = t.nsecsElapsed() / 1e9;
    }
    const QStringList restore = inNewProcess({QStringLiteral("--restore")});
    f.restore = restore.value(0).toDouble();
    f.restored = restore.value(1).toInt();
    clearStore();

    // The same keys and values written and read through QSettings alone.
    QFile::remove(rawFile);
    QElapsedTimer t;
    t.start();
    {
        QSettings raw(rawFile, QSettings::IniFormat);
        raw.beginGroup(QStringLiteral("Settings"));
        for (const char* key : {"MainTop", "MainLeft", "UseBodyFile", "SubjectCount"})
            raw.setValue(QLatin1String(key), QStringLiteral(" 0"));
        for (int i = 1; i <= subjects; ++i)
            raw.setValue(QStringLiteral("Subject") + QString::number(i), subjectText(i));
        for (const char* key : {"AttachmentPath", "CossPort", "ScrambleHeader",
                                "cmbHowManyAtt.ListIndex", "cmbWait", "optAtt(0).Value",
                                "cmbAttachType.listIndex"})
            raw.setValue(QLatin1String(key), QStringLiteral(" 0"));
        raw.sync();
    }
    f.rawWrite = t.nsecsElapsed() / 1e9;
    const QStringList rawRead = inNewProcess({QStringLiteral("--raw-read"), rawFile});
    f.rawRead = rawRead.value(0).toDouble();
    if (rawRead.value(1).toInt() != subjects + 11)
        std::printf("(the raw file held %s keys)\n", qPrintable(rawRead.value(1)));
    return f;
}

// In a new process: a main window started on the saved choices; seconds and subjects restored.
int restoreOnly()
{
    Program program;
    double seconds = 0;
    std::unique_ptr<frmMain> w = program.start(&seconds);
    std::printf("%f %d\n", seconds, int(w->lstSubjects->count()));
    return 0;
}

// In a new process: every key of the bare file read; seconds and keys with a value.
int rawReadOnly(const QString& rawFile)
{
    QElapsedTimer t;
    t.start();
    QSettings raw(rawFile, QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("Settings"));
    int found = 0;
    for (const QString& key : raw.childKeys())
        found += raw.value(key).toString().isEmpty() ? 0 : 1;
    std::printf("%f %d\n", t.nsecsElapsed() / 1e9, found);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    // The new processes this one starts use its private per-user folder.
    const bool newProcess = argc > 1 && QByteArray(argv[1]).startsWith("--");
    QTemporaryDir config;
    if (!newProcess)
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--restore"))
        return restoreOnly();
    if (args.value(1) == QLatin1String("--raw-read"))
        return rawReadOnly(args.value(2));

    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {16000, 8000};

    std::printf("%9s %9s %9s %11s %11s %11s %10s\n", "subjects", "save s", "restore s",
                "empty st. s", "raw write s", "raw read s", "restored");
    for (int n : sizes) {
        const Figures f = measure(n, config.filePath(QStringLiteral("raw.ini")));
        std::printf("%9d %9.3f %9.3f %11.3f %11.3f %11.3f %10d\n", n, f.save, f.restore,
                    f.emptyStart, f.rawWrite, f.rawRead, f.restored);
    }
    return 0;
}
