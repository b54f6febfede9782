#include "common/FolderChecks.h"

#include "common/modNP.h"

#include <QDir>
#include <QFileInfo>

namespace {

FolderVerdict fault(FolderVerdict::Fault kind, const QString& text)
{
    return {kind, text};
}

bool isDirectory(const QString& path)
{
    return !path.isEmpty() && QDir(path).exists();
}

} // namespace

FolderVerdict judgeBodyFolder(const QString& bodyDirectory)
{
    if (!isDirectory(bodyDirectory))
        return fault(FolderVerdict::Fault::Folder,
                     QStringLiteral("Please enter a valid Message Body Path"));
    // The same listing as the run's bodies.
    if (listPlainFiles(withBackslash(bodyDirectory), QStringLiteral("*.txt")).isEmpty())
        return fault(FolderVerdict::Fault::Folder,
                     QStringLiteral("There are no '.txt' files in your body directory.")
                         + QStringLiteral("\r\r")
                         + QStringLiteral("Ravenwire can only load body files that end with "
                                          "'.txt'."));
    return {};
}

FolderVerdict judgeAttachmentFolder(const QString& attachmentDirectory, int attachmentsPerPost,
                                    int& fileCount)
{
    if (attachmentDirectory.trimmed().isEmpty())
        return fault(FolderVerdict::Fault::Folder,
                     QStringLiteral("Please select the directory that contains your attachments"));
    if (!isDirectory(attachmentDirectory))
        return fault(FolderVerdict::Fault::Folder,
                     QStringLiteral("The Attachment Path you entered is not valid"));
    fileCount = countAttachmentFiles(attachmentDirectory);
    if (attachmentsPerPost > fileCount)
        return fault(FolderVerdict::Fault::TooFewFiles,
                     QStringLiteral("The number of attachments to batch is greater than then "
                                    "number of attachments in the specified directory."));
    return {};
}

bool sameFolder(const QString& a, const QString& b)
{
    const auto clean = [](const QString& name) {
        const QString trimmed = name.trimmed();
        return trimmed.isEmpty() ? trimmed
                                 : QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    };
    return clean(a) == clean(b);
}
