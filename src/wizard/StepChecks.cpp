#include "wizard/StepChecks.h"

#include "common/FolderChecks.h"

#include <QRegularExpression>

namespace StepChecks {

namespace {

Result info(const QString& text, Control focus)
{
    Result r;
    r.pass = false;
    r.box = Result::Box::Info;
    r.text = text;
    r.focus = focus;
    return r;
}

Result question(const QString& text, Fix onYes, Control focusOnNo)
{
    Result r;
    r.pass = false;
    r.box = Result::Box::Question;
    r.text = text;
    r.onYes = onYes;
    r.focus = focusOnNo;
    return r;
}

} // namespace

Result serverAndList(bool serverSelected, int serverCount, bool listSelected, double groupCount)
{
    if (!serverSelected && serverCount == 0)
        return question(QStringLiteral("You must first Add a news server to post to before you "
                                       "begin posting.  To add a news server now, click YES.  "
                                       "Otherwise, click NO."),
                        Fix::AddServer, Control::cmdServerAdd);
    if (!serverSelected)
        return info(QStringLiteral("You must first select a news server."), Control::cmdServerAdd);
    if (!listSelected)
        return question(QStringLiteral("You must create a list of groups to post to for the "
                                       "selected server.  If you would like to create a list of "
                                       "groups to post to now, click YES.  Otherwise, click NO."),
                        Fix::AddList, Control::cmdNewList);
    if (groupCount == 0)
        return question(QStringLiteral("The LIST you selected does not contain any groups.  If "
                                       "you would like to desingate a list of groups to post to "
                                       "now, click on YES.  Otherwise, click NO."),
                        Fix::EditList, Control::lstSelected);
    return {};
}

Result subjects(int subjectCount, const QString& typedSubject)
{
    if (subjectCount > 0)
        return {};
    if (typedSubject.isEmpty())
        return info(QStringLiteral("Please enter a Subject"), Control::txtSubject);
    Result r;
    r.addTypedSubject = true;
    return r;
}

Result message(bool bodiesFromFiles, const QString& bodyDirectory)
{
    if (!bodiesFromFiles)
        return {};
    const FolderVerdict v = judgeBodyFolder(bodyDirectory);
    return v.ok() ? Result{} : info(v.text, Control::txtBodyFileAndPath);
}

Result attachments(bool attachFromDirectory, const QString& attachmentDirectory,
                   int attachmentsPerPost, int& fileCount)
{
    if (!attachFromDirectory)
        return {};
    const FolderVerdict v =
        judgeAttachmentFolder(attachmentDirectory, attachmentsPerPost, fileCount);
    if (v.ok())
        return {};
    return info(v.text, v.fault == FolderVerdict::Fault::TooFewFiles ? Control::cmbHowManyAtt
                                                                     : Control::txtAttachmentPath);
}

Result nzbFolder(bool yenc, const QString& nzbFolder, const QString& attachmentDirectory)
{
    if (!yenc || nzbFolder.trimmed().isEmpty() || !sameFolder(nzbFolder, attachmentDirectory))
        return {};
    return info(QStringLiteral("The NZB folder cannot be the attachment folder: the next run "
                               "would post the NZB files written there.  Please choose another "
                               "folder, or leave it empty for an nzb folder beside the "
                               "database."),
                Control::txtNzbFolder);
}

double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?[0-9]*\\.?[0-9]+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

} // namespace StepChecks
