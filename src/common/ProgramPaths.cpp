#include "common/ProgramPaths.h"

#include "common/modNP.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

ProgramPaths ProgramPaths::forApplication()
{
    ProgramPaths paths;
    paths.programDir = QCoreApplication::applicationDirPath();
    paths.userDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                    + QStringLiteral("/VantorelQuillet");
    return paths;
}

QString ProgramPaths::inProgramDir(const QString& fileName) const
{
    return withBackslash(programDir) + fileName;
}

QString ProgramPaths::keyFile() const
{
    return withBackslash(userDir) + QStringLiteral("rw.key");
}
