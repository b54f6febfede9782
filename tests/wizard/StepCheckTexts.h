#pragma once
// The texts of the step 1 check, as the user reads them, for the tests of the check and of the
// window that shows it.
#include <QString>

namespace StepCheckTexts {
const QString kNoServer = QStringLiteral(
    "You must first Add a news server to post to before you begin posting.  To add a news "
    "server now, click YES.  Otherwise, click NO.");
const QString kSelectServer = QStringLiteral("You must first select a news server.");
const QString kNoList = QStringLiteral(
    "You must create a list of groups to post to for the selected server.  If you would like to "
    "create a list of groups to post to now, click YES.  Otherwise, click NO.");
const QString kEmptyList = QStringLiteral(
    "The LIST you selected does not contain any groups.  If you would like to desingate a list "
    "of groups to post to now, click on YES.  Otherwise, click NO.");
} // namespace StepCheckTexts
