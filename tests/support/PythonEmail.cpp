#include "PythonEmail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QList<ReadArticle> pythonReadGroup(quint16 port, const QString& group, QString& why)
{
    const QString script = QStringLiteral(R"(
import sys, json, nntplib, email, email.policy
out = []
with nntplib.NNTP('127.0.0.1', int(sys.argv[1]), readermode=True) as s:
    resp, count, first, last, name = s.group(sys.argv[2])
    for n in range(first, last + 1) if count else []:
        resp, info = s.article(str(n))
        m = email.message_from_bytes(b'\r\n'.join(info.lines) + b'\r\n',
                                     policy=email.policy.default)
        out.append({'subject': str(m['subject']),
                    'body': m.get_content().replace('\r\n', '\n'),
                    'mime': m['MIME-Version'] is not None,
                    'type': str(m['Content-Type'] or ''),
                    'charset': m.get_content_charset() or '',
                    'cte': str(m['Content-Transfer-Encoding'] or '')})
sys.stdout.write(json.dumps(out))
)");
    QByteArray output;
    if (!runPython(script, {QString::number(port), group}, {}, output, why))
        return {};
    QList<ReadArticle> articles;
    for (const QJsonValue& v : QJsonDocument::fromJson(output).array()) {
        const QJsonObject o = v.toObject();
        ReadArticle a;
        a.subject = o[QStringLiteral("subject")].toString();
        a.body = o[QStringLiteral("body")].toString();
        a.mimeVersion = o[QStringLiteral("mime")].toBool();
        a.contentType = o[QStringLiteral("type")].toString();
        a.charset = o[QStringLiteral("charset")].toString();
        a.transferEncoding = o[QStringLiteral("cte")].toString();
        articles.append(a);
    }
    return articles;
}
