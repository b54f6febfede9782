#pragma once
// What the store needs of SQLite below Qt SQL: the connection's own handle, and the SQL
// functions on group names that every connection gets.
#include <QSqlDatabase>

struct sqlite3;

// The SQLite handle of an open QSQLITE connection; null when there is none.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Adds three functions to the connection, all reading Details as bytes (text or blob):
//   rw_group_text(Details)             the name as the program shows it (groupNameText)
//   rw_keyword_match(Details, keyword) 1 when the shown name contains the keyword, compared
//                                      without regard to case for every letter
//                                      (GroupStatements::keywordMatches, the find's routine)
//   rw_name_key(Details)               the name's folded form for NameKey (groupNameKey); no
//                                      value when the name is its own
// They serve statements only: no part of the file's layout names them, so any SQLite program
// can read the file.
// False when the connection has no SQLite handle or the engine refuses.
bool addGroupNameFunctions(const QSqlDatabase& db);
