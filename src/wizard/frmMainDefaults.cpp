// Restoring the wizard's choices at start-up and saving them when the window closes.
#include "wizard/frmMain.h"

#include "store/SettingsStore.h"
#include "ui/Twips.h"
#include "ui/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

namespace {

const QString kYes = QStringLiteral("YES");
const QString kNo = QStringLiteral("NO");

// Selects entry `value` of the list when the list has it; any other value is ignored.
void restoreIndex(QComboBox* list, const QString& value)
{
    const std::optional<int> index = SettingsStore::readNumber(value);
    if (index && *index >= 0 && *index < list->count())
        list->setCurrentIndex(*index);
}

// The saved subjects "Subject1" to "Subject<count>" that are not empty, in the order of their
// numbers. Only the keys the store holds are looked at, so a huge count costs nothing.
QStringList savedSubjects(const SettingsStore& store, int count)
{
    static const QRegularExpression subjectKey(QStringLiteral("^subject([0-9]+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QMap<int, QString> byNumber;
    for (const QString& key : store.keys()) {
        const QRegularExpressionMatch m = subjectKey.match(key);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // "Subject" followed by i in plain digits: "Subject07" is not subject 7.
        if (!ok || n < 1 || n > count || QString::number(n) != m.captured(1))
            continue;
        const QString value = store.read(key);
        if (!value.isEmpty())
            byNumber.insert(n, value);
    }
    return byNumber.values();
}

} // namespace

void frmMain::LoadDefaults()
{
    SettingsStore store;

    const std::optional<int> top = SettingsStore::readNumber(store.read(QStringLiteral("MainTop")));
    if (top && *top != 0)
        move(x(), twipsToPixels(*top));
    const std::optional<int> left =
        SettingsStore::readNumber(store.read(QStringLiteral("MainLeft")));
    if (left && *left != 0)
        move(twipsToPixels(*left), y());
    // A saved place off the screens (a smaller monitor since, a damaged file) would show the
    // window with its title bar at most: it is centred on the primary screen instead.
    if ((top && *top != 0) || (left && *left != 0))
        keepOnScreens(this);

    // The folder is kept only while its option is chosen, so the option comes back with it.
    if (store.read(QStringLiteral("UseBodyFile")) == kYes) {
        txtBodyFileAndPath->setText(store.read(QStringLiteral("BodyPathAndFile")));
        optBodyFrom[0]->setChecked(true);
    }

    const QString attachmentPath = store.read(QStringLiteral("AttachmentPath"));
    if (!attachmentPath.isEmpty()) {
        txtAttachmentPath->setText(attachmentPath);
        setAttachLabel();
    }

    const std::optional<int> subjectCount =
        SettingsStore::readNumber(store.read(QStringLiteral("SubjectCount")));
    if (subjectCount)
        lstSubjects->addItems(savedSubjects(store, *subjectCount));

    restoreIndex(cmbHowManyAtt, store.read(QStringLiteral("cmbHowManyAtt.ListIndex")));
    restoreIndex(cmbCrossPost, store.read(QStringLiteral("CossPort")));

    const std::optional<int> scramble =
        SettingsStore::readNumber(store.read(QStringLiteral("ScrambleHeader")));
    if (scramble && (*scramble == 0 || *scramble == 1))
        chkScramble->setChecked(*scramble == 1);

    restoreIndex(cmbWait, store.read(QStringLiteral("cmbWait")));
    if (store.read(QStringLiteral("optAtt(0).Value")) == kYes)
        optAtt[1]->setChecked(true);
    restoreIndex(cmbAttachType, store.read(QStringLiteral("cmbAttachType.listIndex")));
    if (store.read(QStringLiteral("MarkCharset")) == kYes)
        chkMime->setChecked(true);
    restoreIndex(cmbLongLines, store.read(QStringLiteral("LongLines")));

    const std::optional<int> partSize =
        SettingsStore::readNumber(store.read(QStringLiteral("YencPartSize")));
    if (partSize && *partSize >= spnYencPartSize->minimum()
        && *partSize <= spnYencPartSize->maximum())
        spnYencPartSize->setValue(*partSize);
    txtNzbFolder->setText(store.read(QStringLiteral("NzbFolder")));
    if (store.read(QStringLiteral("CheckArrival")) == kYes)
        chkCheckArrival->setChecked(true);
    const std::optional<int> tries =
        SettingsStore::readNumber(store.read(QStringLiteral("CheckTries")));
    if (tries)
        restoreIndex(cmbCheckTries, QString::number(*tries - 1));
}

void frmMain::SaveDefaults()
{
    SettingsStore store;
    store.removeSection();

    store.write(QStringLiteral("MainTop"), SettingsStore::blankNumber(pixelsToTwips(y())));
    store.write(QStringLiteral("MainLeft"), SettingsStore::blankNumber(pixelsToTwips(x())));
    const bool bodyFromFiles = optBodyFrom[0]->isChecked();
    store.write(QStringLiteral("UseBodyFile"), bodyFromFiles ? kYes : kNo);
    if (bodyFromFiles)
        store.write(QStringLiteral("BodyPathAndFile"), txtBodyFileAndPath->text());

    store.write(QStringLiteral("SubjectCount"), SettingsStore::blankNumber(lstSubjects->count()));
    for (int i = 0; i < lstSubjects->count(); ++i)
        store.write(QStringLiteral("Subject") + SettingsStore::plainNumber(i + 1),
                    lstSubjects->item(i)->text());

    store.write(QStringLiteral("AttachmentPath"), txtAttachmentPath->text());
    store.write(QStringLiteral("CossPort"),
                SettingsStore::blankNumber(cmbCrossPost->currentIndex()));
    store.write(QStringLiteral("ScrambleHeader"),
                SettingsStore::blankNumber(chkScramble->isChecked() ? 1 : 0));
    store.write(QStringLiteral("cmbHowManyAtt.ListIndex"),
                SettingsStore::plainNumber(cmbHowManyAtt->currentIndex()));
    store.write(QStringLiteral("cmbWait"), SettingsStore::blankNumber(cmbWait->currentIndex()));
    store.write(QStringLiteral("optAtt(0).Value"), optAtt[1]->isChecked() ? kYes : kNo);
    store.write(QStringLiteral("cmbAttachType.listIndex"),
                SettingsStore::plainNumber(cmbAttachType->currentIndex()));
    // Written only when chosen, so that a store without these choices stays as it was.
    if (chkMime->isChecked())
        store.write(QStringLiteral("MarkCharset"), kYes);
    if (cmbLongLines->currentIndex() != 0)
        store.write(QStringLiteral("LongLines"),
                    SettingsStore::plainNumber(cmbLongLines->currentIndex()));
    if (cmbAttachType->currentIndex() == 2) {
        store.write(QStringLiteral("YencPartSize"),
                    SettingsStore::plainNumber(spnYencPartSize->value()));
        if (!txtNzbFolder->text().trimmed().isEmpty())
            store.write(QStringLiteral("NzbFolder"), txtNzbFolder->text().trimmed());
    }
    if (chkCheckArrival->isChecked()) {
        store.write(QStringLiteral("CheckArrival"), kYes);
        store.write(QStringLiteral("CheckTries"),
                    SettingsStore::plainNumber(cmbCheckTries->currentData().toInt()));
    }
    store.sync();
}
