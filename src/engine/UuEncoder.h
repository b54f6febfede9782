#pragma once
// uuencoding of attachment files: a "begin 644 <name>" line, lines of 45 bytes each starting with
// "M", a shorter last line, a zero-length line "`" and "end", every line ending in CR LF. The
// 6-bit value 0 is written as the grave accent "`" and a last group of fewer than three bytes is
// padded with zero bits, the form that every common decoder reads.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// Bytes per full line.
constexpr int kUuLineBytes = 45;
// Full lines handed to the sink at once by uuencodeFile.
constexpr int kUuLinesPerPiece = 1024;

// The encoding of up to 45 bytes, without the length character.
QByteArray uuencodeChunk(QByteArrayView bytes);

// The name written after "begin 644 ": the part of the path after its last separator, a
// separator in the last place not counting; a path without separator is used whole.
QString uuencodeName(const QString& path);

// "begin 644 <name>" and its line end.
QByteArray uuencodeBeginLine(const QString& name);
// Appends the lines of `bytes` to `out`: lines of 45 bytes each, the last one shorter when the
// bytes are not a multiple of 45.
void uuencodeLines(QByteArrayView bytes, QByteArray& out);
// The zero-length line and the end line that close the encoded form.
inline constexpr QByteArrayView kUuEndLines = "`\r\nend\r\n";

// The whole encoded form of a small buffer, from the begin line to the end line.
QByteArray uuencodeBytes(QByteArrayView data, const QString& name);

// Receives the encoded text in pieces of whole lines. Returns false to stop the encoding (the
// connection is gone or the work was cancelled).
using UuSink = std::function<bool(QByteArrayView lines)>;

// Streams the file at `path`, encoded, to `sink`: the begin line, then pieces of up to
// `linesPerPiece` lines, the last piece ending with the end line. The file is read in large
// blocks, never whole. Returns false when the file cannot be opened or read (what was handed to
// the sink stays handed) or when the sink stopped the encoding.
bool uuencodeFile(const QString& path, const UuSink& sink, int linesPerPiece = kUuLinesPerPiece);
