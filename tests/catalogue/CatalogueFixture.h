#pragma once
// What a progress-window test needs: the program folder and the seams, a stand-in wizard window
// and the real frmWS with the work it shows.
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"

#include "ProgramFolderFixture.h"

#include <QStringList>
#include <QWidget>

class CatalogueFixture : public ProgramFolderFixture {
public:
    // stepMs 0: real time (SteadyClock); otherwise a TestClock moving on by stepMs a reading.
    explicit CatalogueFixture(qint64 stepMs = 0)
        : ProgramFolderFixture(stepMs), ws(pump), work(ws, prompter, pump, clock, dir.paths())
    {
        ws.setWork(&work);
        wizard.setObjectName(QStringLiteral("frmMain"));
        ws.setWizard(&wizard);
    }
    ~CatalogueFixture() { ws.hide(); }

    // The texts of the log's lines, in order.
    QStringList logLines() const
    {
        QStringList out;
        for (int i = 0; i < ws.List1->count(); ++i)
            out << ws.List1->item(i)->text();
        return out;
    }

    QWidget wizard;
    frmWS ws;
    ServerWork work;
};
