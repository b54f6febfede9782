#pragma once
// The checks that Next runs before it leaves a step, as plain code over the values the wizard
// collected: each check says whether the user may go on and, when not, which box to show, what
// Yes does for a question and which control gets the focus. frmMain shows the result.
#include <QString>

namespace StepChecks {

// The control a check gives the focus to, and the flows a question's Yes runs.
enum class Control {
    None,
    cmdServerAdd,
    cmdNewList,
    lstSelected,
    txtSubject,
    txtBodyFileAndPath,
    txtAttachmentPath,
    cmbHowManyAtt,
    txtNzbFolder
};
enum class Fix { None, AddServer, AddList, EditList };

struct Result {
    enum class Box { None, Info, Question };
    bool pass = true;
    Box box = Box::None;
    QString text;
    // An information box gives this control the focus; a question gives it the focus on No.
    Control focus = Control::None;
    // What Yes runs for a question.
    Fix onYes = Fix::None;
    // The check passes by adding the typed subject to the list (step 2).
    bool addTypedSubject = false;
};

// Step 1: a server and a list chosen, and the list holding groups. `groupCount` is the numeric
// value of the group count shown for the chosen list.
Result serverAndList(bool serverSelected, int serverCount, bool listSelected, double groupCount);

// Step 2: at least one subject, or one typed in the box.
Result subjects(int subjectCount, const QString& typedSubject);

// Step 3: the typed message, or a folder holding the ".txt" files the run will send.
Result message(bool bodiesFromFiles, const QString& bodyDirectory);

// Step 4: no attachments, or a folder holding at least as many files as each post carries.
// `fileCount` receives the number of files the run would send from the folder (as the count
// of the attachment files), or stays as it is when the check stops before counting.
Result attachments(bool attachFromDirectory, const QString& attachmentDirectory,
                   int attachmentsPerPost, int& fileCount);

// Step 4, with yEnc attachments: the NZB folder is not the attachment folder (the next run
// would post the NZB files written there).
Result nzbFolder(bool yenc, const QString& nzbFolder, const QString& attachmentDirectory);

// The numeric value of a text: its leading number, leading blanks ignored; 0 when it has none.
double leadingNumber(const QString& text);

} // namespace StepChecks
