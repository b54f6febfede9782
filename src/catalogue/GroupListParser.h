#pragma once
// Reading rw.txt back: the file holds one record per arrival of the server's LIST reply, each
// record a double quote, the arrived bytes, a double quote and CR LF. GroupListParser undoes
// that framing and gives the list's lines whole again, however many arrivals a line was split
// across; groupName() takes the group name out of one such line. No widgets, no database.
#include <QByteArray>
#include <QIODevice>

// Reads a device line by line, a line ending at CR LF or at a lone CR (a lone LF is an ordinary
// byte of the line). The device is read in blocks, never whole.
class ListFileLineReader {
public:
    explicit ListFileLineReader(QIODevice& device) : device_(device) {}
    // The next line without its line end; false when no line remains.
    bool readLine(QByteArray& line);

private:
    bool fill();

    QIODevice& device_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
};

class GroupListParser {
public:
    explicit GroupListParser(QIODevice& device) : reader_(device) {}

    // The next line of the list with the record framing undone: a line that ends with the
    // closing quote of a record, followed by a line that begins with the opening quote of the
    // next record, is one line of the list split between two arrivals, and is joined again;
    // this repeats as often as the line was split. False when no line remains.
    bool nextLine(QByteArray& line);

    // Counts the lines of a device as the reader sees them (every file line, none joined).
    static qint32 countLines(QIODevice& device);

    // The group name of one list line: a first character that is not a letter or a digit is
    // dropped (the opening quote of a record, the LF of a CR LF split between arrivals), then
    // the name is the text before the first blank, trimmed of blanks. Empty when the line has
    // no blank. `firstChar` receives the code of the line's first character (0 when empty).
    static QByteArray groupName(QByteArray line, int* firstChar = nullptr);

private:
    bool peek();

    ListFileLineReader reader_;
    QByteArray next_;
    bool haveNext_ = false;
};
