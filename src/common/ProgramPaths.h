#pragma once
// Where the program keeps its files. The program's own folder holds rw.mdb and rw.txt; the
// per-user folder holds the key that protects stored passwords. Tests point both at
// temporary folders.
#include <QString>

struct ProgramPaths {
    QString programDir; // the folder of the program (rw.mdb, rw.txt)
    QString userDir;    // the per-user folder (the password key)

    // The paths of the running program: the binary's folder and the per-user config folder.
    static ProgramPaths forApplication();

    QString inProgramDir(const QString& fileName) const;
    QString databaseFile() const { return inProgramDir(QStringLiteral("rw.mdb")); }
    QString compactionFile() const { return inProgramDir(QStringLiteral("$rw.mdb")); }
    QString listFile() const { return inProgramDir(QStringLiteral("rw.txt")); }
    QString keyFile() const;
};
