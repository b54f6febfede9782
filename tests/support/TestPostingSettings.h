#pragma once
// The posting settings the tests start from: server 1 on 127.0.0.1 in the clear, list 1, one
// subject and a one-line message, a 30-second time-out.
#include "engine/PostingSettings.h"

inline PostingSettings testPostingSettings()
{
    PostingSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.email = QStringLiteral("poster@example.com");
    s.listID = 1;
    s.serverID = 1;
    s.timeout = 30;
    s.subjectList = {QStringLiteral("Test subject")};
    s.messageText = QStringLiteral("Hello from the test.");
    return s;
}
