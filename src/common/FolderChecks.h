#pragma once
// How a folder of message bodies or of attachments stands for a run. The wizard's checks at Next
// and the run as it starts judge with these same functions, so a folder that changed after its
// check is refused in the same words instead of sending blank or repeated articles.
#include <QString>

struct FolderVerdict {
    enum class Fault {
        None,
        Folder,     // no usable folder: blank, missing, or without the files the run sends
        TooFewFiles // fewer files than each post carries
    };
    Fault fault = Fault::None;
    QString text; // the message naming the fault; empty when there is none

    bool ok() const { return fault == Fault::None; }
};

// A folder holding the ".txt" files the run sends as bodies.
FolderVerdict judgeBodyFolder(const QString& bodyDirectory);

// A folder holding at least as many files as each post carries. `fileCount` receives the number
// of files the run would send from it, or stays as it is when the judgement stops before
// counting.
FolderVerdict judgeAttachmentFolder(const QString& attachmentDirectory, int attachmentsPerPost,
                                    int& fileCount);

// Two folder names, blanks around them ignored, name the same folder (a trailing slash or a
// ".." step makes no difference). Two empty names are the same.
bool sameFolder(const QString& a, const QString& b);
