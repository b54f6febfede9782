#pragma once
// What a download test needs without a window: the program folder and the seams, the recording
// display, a conversation that shows on it and the group download. What the window would show
// is the display's record; closing the window and showing the wizard are only counted there.
#include "catalogue/GroupDownload.h"
#include "engine/NntpConversation.h"

#include "DownloadScript.h"
#include "ProgramFolderFixture.h"
#include "RecordingDisplay.h"

class DownloadFixture : public ProgramFolderFixture {
public:
    // stepMs 0: real time (SteadyClock); otherwise a TestClock moving on by stepMs a reading.
    explicit DownloadFixture(qint64 stepMs = 0) : ProgramFolderFixture(stepMs) {}
    ~DownloadFixture() { download.closeListFile(); }

    // Starts a download from `fake` for server 7 and returns once downloadGroups has returned.
    void start(FakeNntpServer& fake, const QString& user = {}, const QString& pass = {})
    {
        ServerConnection connection;
        connection.port = fake.port();
        fake.watchClient(&conv.ws());
        download.downloadGroups(QStringLiteral("127.0.0.1"), connection, user, pass, 7, 30);
    }
    void feed(const QList<QByteArray>& arrivals) { feedList(conv, arrivals); }

    RecordingDisplay display;
    NntpConversation conv{display, prompter, pump, clock};
    GroupDownload download{conv, display, prompter, pump, paths()};
};
