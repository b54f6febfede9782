#pragma once
// A temporary program folder (rw.mdb, rw.txt) and per-user folder for one test.
#include "common/ProgramPaths.h"

#include <QDir>
#include <QTemporaryDir>

class TempProgramDir {
public:
    TempProgramDir()
    {
        QDir(root_.path()).mkpath(QStringLiteral("program"));
        QDir(root_.path()).mkpath(QStringLiteral("user"));
        paths_.programDir = root_.path() + QStringLiteral("/program");
        paths_.userDir = root_.path() + QStringLiteral("/user");
    }
    const ProgramPaths& paths() const { return paths_; }
    QString root() const { return root_.path(); }

private:
    QTemporaryDir root_;
    ProgramPaths paths_;
};
