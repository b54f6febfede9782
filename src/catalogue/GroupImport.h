#pragma once
// The group import: rw.txt, as the download wrote it, becomes group rows of the server whose
// catalogue was fetched, appended in batches inside transactions while the progress bar grows.
// It ends by closing the progress window and telling the user how many groups it imported.
#include "common/ProgramPaths.h"

#include <QString>
#include <QtGlobal>

class EventPump;
class ListFileWriter;
class NntpConversation;
class NntpDisplay;
class Prompter;
class QFile;
class QSqlDatabase;

class GroupImport {
public:
    // `listFile` is the download's writer of rw.txt: it knows the records it wrote.
    GroupImport(NntpConversation& conv, NntpDisplay& display, Prompter& prompter,
                EventPump& pump, const ProgramPaths& paths, ListFileWriter& listFile);

    // Imports rw.txt into the server's group rows; closes the window and reports the number.
    void loadlist();

private:
    struct Result {
        qint32 imported = 0; // lines that gave a group name
        qint32 stored = 0;   // rows added and committed
        QString failure;     // why the import stopped early; empty when it did not
    };
    // The loop over the lines of the open list file. It stops when the database refuses a
    // batch for another reason than a known group.
    Result importRows(QSqlDatabase& db, QFile& file);

    NntpConversation& conv_;
    NntpDisplay& display_;
    Prompter& prompter_;
    EventPump& pump_;
    ProgramPaths paths_;
    ListFileWriter& listFile_;
};
