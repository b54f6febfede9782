#include "store/SqliteFunctions.h"

#include "store/GroupName.h"
#include "store/GroupStatements.h"

#include <QSqlDriver>
#include <QVarLengthArray>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace {

// The bytes of a value as stored: a text's UTF-8 form, or a blob.
QByteArrayView storedBytes(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return {text, sqlite3_value_bytes(value)};
    }
    const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
    return {blob, sqlite3_value_bytes(value)};
}

void groupText(sqlite3_context* context, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArrayView bytes = storedBytes(argv[0]);
    if (type == SQLITE_TEXT && isUtf8GroupName(bytes)) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const QByteArray text = groupNameText(bytes).toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void nameKey(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray key = groupNameKey(storedBytes(argv[0]));
    if (key.isNull())
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The keyword of a statement, decoded once; in lower case too when it is plain ASCII.
struct Keyword {
    QString text;
    bool ascii = false;
    std::string lower;
};

void deleteKeyword(void* keyword)
{
    delete static_cast<Keyword*>(keyword);
}

// An ASCII keyword in an ASCII name: no other letters are involved, so comparing ASCII letters
// without regard to case is the whole of the match, and far cheaper than decoding the name.
bool asciiContains(QByteArrayView name, const std::string& lowerKeyword)
{
    QVarLengthArray<char, 256> lower(name.size());
    std::transform(name.begin(), name.end(), lower.begin(), asciiLower);
    return std::string_view(lower.data(), size_t(lower.size())).find(lowerKeyword)
           != std::string_view::npos;
}

void keywordMatch(sqlite3_context* context, int, sqlite3_value** argv)
{
    // The keyword is the same for every row of a statement: decoded once.
    auto* keyword = static_cast<Keyword*>(sqlite3_get_auxdata(context, 1));
    if (!keyword) {
        const QByteArrayView bytes = storedBytes(argv[1]);
        keyword = new Keyword{QString::fromUtf8(bytes), isAscii(bytes), {}};
        if (keyword->ascii)
            std::transform(bytes.begin(), bytes.end(), std::back_inserter(keyword->lower),
                           asciiLower);
        sqlite3_set_auxdata(context, 1, keyword, deleteKeyword);
        keyword = static_cast<Keyword*>(sqlite3_get_auxdata(context, 1));
        if (!keyword) {
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const QByteArrayView name = storedBytes(argv[0]);
    const bool matches = keyword->ascii && isAscii(name)
                             ? asciiContains(name, keyword->lower)
                             : GroupStatements::keywordMatches(groupNameText(name), keyword->text);
    sqlite3_result_int(context, matches ? 1 : 0);
}

} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool addGroupNameFunctions(const QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function_v2(handle, "rw_group_text", 1, flags, nullptr, groupText,
                                      nullptr, nullptr, nullptr)
               == SQLITE_OK
           && sqlite3_create_function_v2(handle, "rw_keyword_match", 2, flags, nullptr,
                                         keywordMatch, nullptr, nullptr, nullptr)
                  == SQLITE_OK
           && sqlite3_create_function_v2(handle, "rw_name_key", 1, flags, nullptr, nameKey,
                                         nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}
