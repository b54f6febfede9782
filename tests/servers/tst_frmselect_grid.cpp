// The selection grid's rows on a real database of many groups: the order of the rows (flag
// descending, then name) whatever the mix of flags, read a page at a time in any order, the
// places kept while flags change, the find, names stored as bytes, and the keyword statements
// over a server that fills the table.
#include "SelectFixture.h"
#include "StoreShortcuts.h"

#include <QProxyStyle>
#include <QRegularExpression>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>

#include <algorithm>
#include <random>

using namespace GroupStatements;

namespace {

// Notes the text of every cell the style draws, with the cell's column.
class TextRecordingStyle : public QProxyStyle {
public:
    QList<QPair<int, QString>> texts;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ItemViewItem)
            if (const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                const_cast<TextRecordingStyle*>(this)->texts << qMakePair(cell->index.column(),
                                                                           cell->text);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

enum class Mix { FewFlagged, FewFlaggedCounted, MostSelected, MostUnselected, NoneFlagged, Empty };

struct Expected {
    QStringList names;
    QStringList flags;
};

// The grid's order, worked out here: "Y", then "N", then no value, each by name.
Expected expectedOrder(const QHash<QString, QString>& flagOf)
{
    QList<QPair<QString, QString>> rows;
    for (auto it = flagOf.cbegin(); it != flagOf.cend(); ++it)
        rows << qMakePair(it.value(), it.key());
    const auto rank = [](const QString& flag) {
        return flag == QLatin1String("Y") ? 0 : flag == QLatin1String("N") ? 1 : 2;
    };
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return rank(a.first) != rank(b.first) ? rank(a.first) < rank(b.first)
                                              : a.second < b.second;
    });
    Expected e;
    for (const auto& [flag, name] : rows) {
        e.names << name;
        e.flags << flag;
    }
    return e;
}

// A name per number, lowercase, so every name order agrees on them.
QString groupName(int i)
{
    static const char* const tops[] = {"alt", "comp", "rec", "sci", "misc", "news"};
    return QStringLiteral("%1.group%2.x").arg(QLatin1String(tops[i % 6])).arg(i, 5, 10,
                                                                             QLatin1Char('0'));
}

} // namespace

class TestSelectionGrid : public QObject {
    Q_OBJECT

    // The server's groups stored in a shuffled order (so keys and names disagree), another
    // server's groups of the same names beside them, and the flags of slot 2 as `mix` says.
    QHash<QString, QString> arrange(SelectFixture& f, int count, Mix mix)
    {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << groupName(i);
        QStringList stored = names;
        std::shuffle(stored.begin(), stored.end(), std::mt19937(7));
        if (!f.makeServer(stored, 2))
            return {};
        PasswordVault vault(f.dir.paths());
        int other = 0;
        ServerStatements::insertServer(f.db, vault, "Other", "other.example", " ", " ", " ",
                                       &other);
        f.addGroups(other, names.mid(0, 500));
        QSqlQuery all(f.db);
        all.exec(QStringLiteral("UPDATE tblMaster SET List2 = 'Y' WHERE ServerID = %1").arg(other));

        QHash<QString, QString> flagOf;
        for (int i = 0; i < count; ++i) {
            QString flag;
            switch (mix) {
            case Mix::FewFlagged:
            case Mix::FewFlaggedCounted:
                flag = i % 97 == 3 ? "Y" : i % 89 == 5 ? "N" : "";
                break;
            case Mix::MostSelected:
                flag = i % 61 == 1 ? "N" : i % 71 == 2 ? "" : "Y";
                break;
            case Mix::MostUnselected:
                flag = i % 53 == 1 ? "Y" : i % 67 == 2 ? "" : "N";
                break;
            case Mix::NoneFlagged:
            case Mix::Empty:
                break;
            }
            flagOf.insert(names[i], flag);
        }
        f.db.transaction();
        QSqlQuery set(f.db);
        set.prepare(
            QStringLiteral("UPDATE tblMaster SET List2 = ? WHERE ServerID = ? AND Details = ? "
                           "COLLATE BINARY")); // the key's own comparison, so the key is used
        for (auto it = flagOf.cbegin(); it != flagOf.cend(); ++it) {
            if (it.value().isEmpty())
                continue;
            set.addBindValue(it.value());
            set.addBindValue(f.serverID);
            set.addBindValue(it.key());
            set.exec();
        }
        f.db.commit();
        return flagOf;
    }

    // Reads every row, the pages in a scrambled order, and compares them with `e`.
    void compareAll(SelectionGridModel& model, const Expected& e)
    {
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), int(e.names.size()));
        const int pages = (model.rowCount() + SelectionGridModel::kPageRows - 1)
                          / SelectionGridModel::kPageRows;
        QList<int> order;
        for (int p = pages - 1; p >= 0; p -= 2)
            order << p;
        for (int p = pages % 2 == 0 ? 0 : 1; p < pages; p += 2)
            order << p;
        QCOMPARE(order.size(), pages);
        for (int page : order)
            for (int row = page * SelectionGridModel::kPageRows;
                 row < qMin(model.rowCount(), (page + 1) * SelectionGridModel::kPageRows); ++row) {
                QCOMPARE(model.data(model.index(row, kGroupNameColumn)).toString(), e.names[row]);
                QCOMPARE(model.flag(row), e.flags[row]);
            }
    }

private slots:
    void order_data()
    {
        QTest::addColumn<int>("mix");
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("listBound");
        // The counts a keyword statement made handed to the model.
        QTest::addColumn<bool>("countsGiven");
        QTest::newRow("few flagged, listed in one pass")
            << int(Mix::FewFlagged) << 20000 << 65536 << false;
        QTest::newRow("few flagged, counted first")
            << int(Mix::FewFlaggedCounted) << 20000 << 40 << false;
        QTest::newRow("most selected") << int(Mix::MostSelected) << 20000 << 40 << false;
        QTest::newRow("most unselected") << int(Mix::MostUnselected) << 5000 << 40 << false;
        QTest::newRow("none flagged") << int(Mix::NoneFlagged) << 5000 << 65536 << false;
        QTest::newRow("one page") << int(Mix::FewFlagged) << 200 << 65536 << false;
        QTest::newRow("no groups") << int(Mix::Empty) << 0 << 65536 << false;
        QTest::newRow("few flagged, counts given")
            << int(Mix::FewFlagged) << 20000 << 65536 << true;
        QTest::newRow("most selected, counts given")
            << int(Mix::MostSelected) << 20000 << 40 << true;
        QTest::newRow("most unselected, counts given")
            << int(Mix::MostUnselected) << 5000 << 40 << true;
    }
    void order()
    {
        QFETCH(int, mix);
        QFETCH(int, groups);
        QFETCH(int, listBound);
        QFETCH(bool, countsGiven);
        SelectFixture f;
        const QHash<QString, QString> flagOf = arrange(f, groups, Mix(mix));
        if (groups > 0)
            QCOMPARE(flagOf.size(), groups);
        const Expected e = expectedOrder(flagOf);
        SelectionGridModel model;
        model.setListBound(listBound);
        FlagCounts counts;
        QVERIFY(countFlags(f.db, f.serverID, 2, counts));
        QVERIFY2(model.setup(f.db, f.serverID, 2, countsGiven ? &counts : nullptr),
                 qPrintable(model.lastError()));
        QCOMPARE(model.selectedCount(), int(e.flags.count(QStringLiteral("Y"))));
        int counted = 0;
        QVERIFY(countSelected(f.db, f.serverID, 2, counted));
        QCOMPARE(model.selectedCount(), counted);
        compareAll(model, e);
    }

    // The first page shows before the rest is counted; the view asks for more as it scrolls.
    void countedWhenTheViewAsks()
    {
        SelectFixture f;
        const QHash<QString, QString> flagOf = arrange(f, 3000, Mix::FewFlagged);
        SelectionGridModel model;
        QVERIFY(model.setup(f.db, f.serverID, 2));
        const int flagged = int(std::count_if(flagOf.cbegin(), flagOf.cend(),
                                              [](const QString& v) { return !v.isEmpty(); }));
        QCOMPARE(model.rowCount(), flagged + SelectionGridModel::kPageRows);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(model.rowCount(), 3000);
    }

    // A toggled group keeps its place until the next setup, in every part of the grid, also
    // when its page is read again; the next setup moves it.
    void toggledGroupsKeepTheirPlaces_data()
    {
        QTest::addColumn<int>("mix");
        QTest::addColumn<int>("listBound");
        QTest::newRow("few flagged") << int(Mix::FewFlagged) << 65536;
        QTest::newRow("most selected") << int(Mix::MostSelected) << 40;
        QTest::newRow("most unselected") << int(Mix::MostUnselected) << 40;
    }
    void toggledGroupsKeepTheirPlaces()
    {
        QFETCH(int, mix);
        QFETCH(int, listBound);
        SelectFixture f;
        QHash<QString, QString> flagOf = arrange(f, 20000, Mix(mix));
        Expected e = expectedOrder(flagOf);
        SelectionGridModel model;
        model.setListBound(listBound);
        QVERIFY(model.setup(f.db, f.serverID, 2));
        while (model.canFetchMore({}))
            model.fetchMore({});
        // A row of each kind near the start, the middle and the end.
        QList<int> rows;
        for (int row : {0, 1, 300, 9000, 13000, 19998, 19999})
            rows << row;
        for (const QString& flag : {QStringLiteral("Y"), QStringLiteral("N"), QString()}) {
            const int first = int(e.flags.indexOf(flag));
            if (first >= 0)
                rows << first << int(e.flags.lastIndexOf(flag));
        }
        for (int row : rows) {
            QVERIFY(model.toggle(row));
            const QString now = e.flags[row] == QLatin1String("Y") ? "N" : "Y";
            e.flags[row] = now;
            flagOf[e.names[row]] = now;
            QCOMPARE(f.storedFlag(e.names[row], 2), now);
        }
        compareAll(model, e);
        QVERIFY(model.setup(f.db, f.serverID, 2));
        compareAll(model, expectedOrder(flagOf));
    }

    // The find goes through the grid's order from a row on, in every part of it.
    void find_data()
    {
        QTest::addColumn<int>("mix");
        QTest::addColumn<int>("listBound");
        QTest::newRow("few flagged") << int(Mix::FewFlagged) << 65536;
        QTest::newRow("most selected") << int(Mix::MostSelected) << 40;
        QTest::newRow("most unselected") << int(Mix::MostUnselected) << 40;
    }
    void find()
    {
        QFETCH(int, mix);
        QFETCH(int, listBound);
        SelectFixture f;
        const Expected e = expectedOrder(arrange(f, 6000, Mix(mix)));
        SelectionGridModel model;
        model.setListBound(listBound);
        QVERIFY(model.setup(f.db, f.serverID, 2));
        const auto expectedFind = [&](const QString& text, int from) {
            for (int row = qMax(0, from); row < e.names.size(); ++row)
                if (e.names[row].contains(text, Qt::CaseInsensitive))
                    return row;
            return -1;
        };
        for (const QString& text : {QStringLiteral("GROUP0"), QStringLiteral("sci.group05"),
                                    QStringLiteral("group05999"), QStringLiteral("4.x"),
                                    QStringLiteral("nothing")})
            for (int from : {0, 1, 70, 2999, 5000, 5999, 6000}) {
                const int found = model.find(text, from);
                QCOMPARE(found, expectedFind(text, from));
            }
        // The last group of the grid, found from the top.
        QCOMPARE(model.find(e.names.last(), 0), int(e.names.size()) - 1);
    }

    // Names are ordered by their case-folded text (a name that is not UTF-8 by its Latin-1
    // letters), the exact bytes breaking ties; the plain statement of the grid agrees.
    void foldedNameOrder_data()
    {
        QTest::addColumn<QList<QByteArray>>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("capitals among the others")
            << QList<QByteArray>{"alt.b", "ALT.E", "Comp.x", "Alt.C", "alt.d", "comp.a"}
            << QStringList{"alt.b", "Alt.C", "alt.d", "ALT.E", "comp.a", "Comp.x"};
        QTest::newRow("names of one folded form by their bytes")
            << QList<QByteArray>{"alt.case", "Alt.Case", "ALT.CASE", "alt.casf", "ALT.CASD"}
            << QStringList{"ALT.CASD", "ALT.CASE", "Alt.Case", "alt.case", "alt.casf"};
        QTest::newRow("a name that is not UTF-8 among the others")
            << QList<QByteArray>{"comp.x", "alt.\xc9t\xe9", "alt.b", "Alt.\xc3\xa9t\xc3\xa9s"}
            << QStringList{"alt.b", QStringLiteral("alt.Été"), QStringLiteral("Alt.étés"),
                           "comp.x"};
        QTest::newRow("letters beyond ASCII fold too")
            << QList<QByteArray>{"de.\xc3\x9c" "ber", "de.\xc3\xbc" "ber", "de.zz", "de.uber"}
            << QStringList{"de.uber", "de.zz", QStringLiteral("de.Über"),
                           QStringLiteral("de.über")};
    }
    void foldedNameOrder()
    {
        QFETCH(QList<QByteArray>, stored);
        QFETCH(QStringList, shown);
        SelectFixture f;
        QVERIFY(f.makeServer({}));
        QVERIFY(f.addGroupBytes(f.serverID, stored));
        SelectionGridModel model;
        QVERIFY2(model.setup(f.db, f.serverID, 1), qPrintable(model.lastError()));
        QSqlQueryModel plain;
        QVERIFY(setupSelectionModel(plain, f.db, f.serverID, 1));
        QStringList names, plainNames;
        for (int row = 0; row < model.rowCount(); ++row) {
            names << model.data(model.index(row, kGroupNameColumn)).toString();
            plainNames << plain.data(plain.index(row, kGroupNameColumn)).toString();
        }
        QCOMPARE(names, shown);
        QCOMPARE(plainNames, shown);
    }

    // Names that differ in case only, many of them, straddling the pages: every page continues
    // where the one before ended, members and the rest each in folded order, and the find walks
    // the same order.
    void caseVariantsAcrossPages()
    {
        QStringList stored;
        QHash<QString, QString> flagOf;
        for (int i = 0; i < 700; ++i)
            for (const char* top : {"grp", "GRP", "Grp"}) {
                const QString name = QStringLiteral("%1.n%2").arg(QLatin1String(top)).arg(i, 3, 10,
                                                                                QLatin1Char('0'));
                stored << name;
                flagOf.insert(name, i % 50 == 7 ? "Y" : "");
            }
        std::shuffle(stored.begin(), stored.end(), std::mt19937(3));
        SelectFixture f;
        QVERIFY(f.makeServer(stored, 2));
        QSqlQuery set(f.db);
        QVERIFY(set.exec(QStringLiteral("UPDATE tblMaster SET List2 = 'Y' WHERE Details LIKE "
                                        "'%.n_07' OR Details LIKE '%.n_57'")));
        // The order worked out here: by number, then "GRP" < "Grp" < "grp" by their bytes.
        Expected e;
        for (const QString& flag : {QStringLiteral("Y"), QString()})
            for (int i = 0; i < 700; ++i)
                for (const char* top : {"GRP", "Grp", "grp"}) {
                    const QString name = QStringLiteral("%1.n%2").arg(QLatin1String(top)).arg(
                        i, 3, 10, QLatin1Char('0'));
                    if (flagOf.value(name) == flag) {
                        e.names << name;
                        e.flags << flag;
                    }
                }
        SelectionGridModel model;
        QVERIFY2(model.setup(f.db, f.serverID, 2), qPrintable(model.lastError()));
        compareAll(model, e);
        for (const int from : {0, 300, 1000})
            QCOMPARE(model.find(QStringLiteral("grp.n500"), from),
                     int(e.names.indexOf(QStringLiteral("GRP.n500"))));
        QCOMPARE(model.find(QStringLiteral("grp.n699"), 2000), int(e.names.size()) - 3);
    }

    // A name is shown as its text when it is valid UTF-8, else decoded as Latin-1.
    void namesAsText()
    {
        SelectFixture f;
        QVERIFY(f.makeServer({QStringLiteral("alt.über")}));
        QSqlQuery q(f.db);
        q.prepare(QStringLiteral("INSERT INTO tblMaster (Details, ServerID) VALUES (?, ?)"));
        q.addBindValue(QByteArray("alt.caf\xe9"));
        q.addBindValue(f.serverID);
        QVERIFY(q.exec());
        QSqlQuery type(f.db);
        QVERIFY(type.exec(QStringLiteral("SELECT count(*) FROM tblMaster WHERE typeof(Details) "
                                         "= 'blob'"))
                && type.next());
        QCOMPARE(type.value(0).toInt(), 1);
        SelectionGridModel model;
        QVERIFY(model.setup(f.db, f.serverID, 1));
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row, kGroupNameColumn)).toString();
        QVERIFY2(names.contains(QStringLiteral("alt.café")), qPrintable(names.join(',')));
        QVERIFY(names.contains(QStringLiteral("alt.über")));
    }

    // A name of 1024 characters is handed to the style cut to what the cell can show, and the
    // grid looks exactly as it would with the whole name elided by the style.
    void longNamesCutBeforeTheStyleMeasures()
    {
        SelectFixture f;
        const QString longName = QStringLiteral("alt.") + QString(1020, QLatin1Char('w'));
        QVERIFY(f.makeServer({QStringLiteral("alt.short"), longName}));
        QVERIFY(f.open());
        SelectionGrid* grid = f.w->dbGrid1;
        TextRecordingStyle style;
        grid->setStyle(&style);
        const QImage cheap = grid->viewport()->grab().toImage();
        int nameCells = 0;
        for (const auto& [column, text] : style.texts) {
            if (column != kGroupNameColumn)
                continue;
            ++nameCells;
            QVERIFY2(text.size() <= grid->columnWidth(kGroupNameColumn) + 1,
                     qPrintable(QString::number(text.size())));
            QVERIFY(text == QStringLiteral("alt.short") || longName.startsWith(text));
        }
        QCOMPARE(nameCells, 2);
        auto* whole = new QStyledItemDelegate(grid);
        grid->setItemDelegateForColumn(kGroupNameColumn, whole);
        QCOMPARE(grid->viewport()->grab().toImage(), cheap);
        grid->setStyle(nullptr);
    }

    // Select, unselect and the count over a server that fills the table (read in one pass over
    // it) agree with the same statements over a small server (read through the key).
    void keywordStatementsOverALargeServer()
    {
        SelectFixture f;
        QStringList large;
        for (int i = 0; i < 9000; ++i)
            large << groupName(i);
        QVERIFY(f.makeServer(large));
        PasswordVault vault(f.dir.paths());
        int small = 0;
        QVERIFY(ServerStatements::insertServer(f.db, vault, "Small", "small.example", " ", " ",
                                               " ", &small));
        QVERIFY(f.addGroups(small, large.mid(0, 300)));
        for (const auto& [server, names] : {qMakePair(f.serverID, large),
                                            qMakePair(small, large.mid(0, 300))}) {
            int changed = 0;
            QVERIFY(selectByKeyword(f.db, server, 4, QStringLiteral("SCI"), &changed));
            QCOMPARE(changed, int(names.filter(QStringLiteral("sci")).size()));
            QVERIFY(unselectByKeyword(f.db, server, 4, QStringLiteral("7"), &changed));
            QCOMPARE(changed, int(names.filter(QRegularExpression("^sci.*7")).size()));
            int count = 0;
            QVERIFY(countSelected(f.db, server, 4, count));
            QCOMPARE(count, int(names.filter(QStringLiteral("sci")).size()
                                - names.filter(QRegularExpression("^sci.*7")).size()));
            FlagCounts counts;
            QVERIFY(countFlags(f.db, server, 4, counts));
            QCOMPARE(counts.groups, int(names.size()));
            QCOMPARE(counts.selected, count);
            QCOMPARE(counts.unselected, int(names.filter(QRegularExpression("^sci.*7")).size()));
            QCOMPARE(counts.flagged, counts.selected + counts.unselected);
            QVERIFY(selectByKeyword(f.db, server, 5, kAllKeyword, &changed));
            QCOMPARE(changed, int(names.size()));
        }
    }
};

QTEST_MAIN(TestSelectionGrid)
#include "tst_frmselect_grid.moc"
