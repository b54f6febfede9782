#pragma once
// The help window's topics, one per wizard step 0 to 6: the title shown in the topic list and
// the text, whose paragraphs are separated by CR LF.
#include <QList>
#include <QString>

struct HelpTopic {
    QString title;
    QString text;
};

const QList<HelpTopic>& helpTopics();

// The topic shown for a wizard step: the step's own, or the last topic for the summary step,
// which has none of its own.
int helpTopicForStep(int step);
