/*
 * Pins down the table of tools: the order of its entries, and the match between those entries and
 * the tools built from them. The first test compares the names with a fixed list, the second
 * builds the tools and compares each definition with the entry it came from.
 */
#include <toolbase.h>
#include <tooltable.h>

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class ToolTableTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The order is what clients see; it must not drift as tools are added.
    void fixedOrder()
    {
        const QStringList expected{
            u"contact_search"_s,
            u"contact_group_expand"_s,
            u"contact_list_address_books"_s,
            u"contact_upcoming_birthdays"_s,
            u"calendar_events"_s,
            u"calendar_free_busy"_s,
            u"calendar_todo_list"_s,
            u"corvel_resources_status"_s,
            u"contact_create"_s,
            u"mail_search"_s,
            u"mail_create"_s,
            u"mail_open"_s,
            u"mail_reply"_s,
            u"mail_forward"_s,
            u"mail_edit"_s,
            u"calendar_create_event"_s,
            u"calendar_create_todo"_s,
            u"calendar_create_journal"_s,
            u"calendar_list"_s,
            u"mail_list_identities"_s,
            u"mail_mark"_s,
            u"contact_update"_s,
            u"calendar_update_incidence"_s,
            u"contact_delete"_s,
            u"calendar_delete_incidence"_s,
            u"mail_move"_s,
            u"contact_group_create"_s,
            u"mail_create_transport"_s,
            u"mail_create_identity"_s,
        };
        QStringList names;
        for (const auto &entry : ToolTable::entries()) {
            names.append(QString::fromLatin1(entry.name));
        }
        // Comparing whole lists also catches a missing, extra or repeated name. A new tool
        // therefore needs a line in the expected list, at its exact place.
        QCOMPARE(names, expected);
    }

    // Every built tool sits at its own place and describes itself completely.
    void toolsMatchTheirPlaces()
    {
        QStringList built;
        for (const auto &entry : ToolTable::entries()) {
            // An entry without a create function yields no tool. Skipping it here keeps the index
            // into built in step with the index into tools.
            if (entry.create) {
                built.append(QString::fromLatin1(entry.name));
            }
        }
        const auto tools = ToolTable::createTools();
        // Must hold before the loop, which uses the index of a tool to read from built.
        QCOMPARE(qsizetype(tools.size()), built.size());
        for (size_t i = 0; i < tools.size(); ++i) {
            const McpProtocolTool tool = tools[i]->definition();
            QCOMPARE(tool.name(), built.at(qsizetype(i)));
            // The title is optional, so its presence is tested before its content is read.
            QVERIFY2(tool.title().has_value() && !tool.title()->isEmpty(), qPrintable(tool.name()));
            QVERIFY2(!tool.description().isEmpty(), qPrintable(tool.name()));
            QCOMPARE(tool.inputSchema().value(u"type"_s).toString(), u"object"_s);
            QVERIFY2(tool.annotations().has_value(), qPrintable(tool.name()));
            // The category a client groups the tool under follows its name's group.
            const QString group = tool.name().section(u'_', 0, 0);
            // For example, mail_list_identities gives the group "mail" and the label "Mail".
            const QString label = group.at(0).toUpper() + group.mid(1);
            // The whole object is compared, so any further key in the metadata fails too.
            QCOMPARE(tool.meta(), (QJsonObject{{u"category"_s, QJsonObject{{u"id"_s, group}, {u"label"_s, label}}}}));
        }
    }
};

QTEST_GUILESS_MAIN(ToolTableTest)
#include "tst_tooltable.moc"
