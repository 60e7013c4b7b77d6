#include "icsfile.h"

#include "componentkind_p.h"
#include "icalsupport_p.h"

#include <QHash>
#include <QSet>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Calendar
{
using namespace Internal;

namespace
{
constexpr char ProductId[] = "-//Corvel//Calendar 1.0//EN";

struct LogicalLine
{
    QByteArray text;
    int line;
};

// Undoes the folding of content lines (a line that begins with a blank continues the one
// before) and remembers where each logical line started, which libical cannot tell us.
QList<LogicalLine> logicalLines(const QByteArray &data)
{
    QList<LogicalLine> lines;
    int number = 0;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype end = data.indexOf('\n', pos);
        if (end < 0)
            end = data.size();
        QByteArray raw = data.mid(pos, end - pos);
        pos = end + 1;
        ++number;
        if (raw.endsWith('\r'))
            raw.chop(1);
        if ((raw.startsWith(' ') || raw.startsWith('\t')) && !lines.isEmpty()) {
            lines.last().text += raw.mid(1);
            continue;
        }
        if (raw.trimmed().isEmpty())
            continue;
        lines.append({raw, number});
    }
    return lines;
}

bool startsWithKeyword(const QByteArray &line, const char *keyword, qsizetype length)
{
    return line.size() >= length && qstrnicmp(line.constData(), keyword, length) == 0;
}

QString kindName(icalcomponent *component)
{
    const char *name = icalcomponent_kind_to_string(icalcomponent_isa(component));
    return name ? QString::fromLatin1(name) : u"an unknown component"_s;
}

struct Group
{
    QString uid;
    IncidenceType type = IncidenceType::Event;
    int line = 0;
    int masterLine = 0;
    icalcomponent *master = nullptr;
    QList<icalcomponent *> overrides;
    QSet<QByteArray> overrideIds;
    QList<icalcomponent *> timezones;
    QSet<QByteArray> timezoneIds;
    QByteArray defaultZone;
};

class Splitter
{
public:
    ~Splitter()
    {
        for (Group &group : mGroups) {
            if (group.master)
                icalcomponent_free(group.master);
            for (icalcomponent *c : std::as_const(group.overrides))
                icalcomponent_free(c);
            for (icalcomponent *c : std::as_const(group.timezones))
                icalcomponent_free(c);
        }
    }

    void run(const QByteArray &data)
    {
        struct Frame
        {
            QByteArray name;
            int line;
        };
        QList<Frame> stack;
        int topLine = 0;
        QList<int> childLines;
        int strayFrom = 0;

        icalparser *parser = icalparser_new();
        auto feed = [&](QByteArray line) {
            if (icalcomponent *top = icalparser_add_line(parser, line.data())) {
                handleTop(top, topLine, childLines);
                icalcomponent_free(top);
            }
        };

        for (const LogicalLine &l : logicalLines(data)) {
            const bool begin = startsWithKeyword(l.text, "BEGIN:", 6);
            const bool end = !begin && startsWithKeyword(l.text, "END:", 4);
            if (stack.isEmpty() && !begin) {
                // Text outside any component: libical would only complain about it.
                if (!strayFrom) {
                    strayFrom = l.line;
                    problem(IcsProblem::Severity::Warning, l.line, u"Text outside any component ignored"_s);
                }
                continue;
            }
            strayFrom = 0;
            if (begin) {
                const QByteArray name = l.text.mid(6).trimmed().toUpper();
                if (stack.isEmpty()) {
                    topLine = l.line;
                    childLines.clear();
                } else if (stack.size() == 1) {
                    childLines.append(l.line);
                }
                stack.append({name, l.line});
            } else if (end) {
                const QByteArray name = l.text.mid(4).trimmed().toUpper();
                const Frame open = stack.takeLast();
                if (name != open.name)
                    problem(IcsProblem::Severity::Warning, l.line,
                            u"END:%1 closes %2 begun at line %3"_s
                                .arg(QString::fromUtf8(name), QString::fromUtf8(open.name))
                                .arg(open.line));
            }
            feed(l.text);
        }
        // A file cut short: close what is open, so that the complete parts still count.
        while (!stack.isEmpty()) {
            const Frame open = stack.takeLast();
            problem(IcsProblem::Severity::Warning, open.line,
                    u"%1 begun here is not closed"_s.arg(QString::fromUtf8(open.name)));
            feed("END:" + open.name);
        }
        icalparser_free(parser);
    }

    IcsSplitResult result()
    {
        IcsSplitResult out;
        out.problems = mProblems;
        for (Group &group : mGroups) {
            icalcomponent *root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
            icalcomponent_add_property(root, icalproperty_new_version("2.0"));
            icalcomponent_add_property(root, icalproperty_new_prodid(ProductId));
            if (!group.defaultZone.isEmpty()) {
                icalproperty *p = icalproperty_new_x(group.defaultZone.constData());
                icalproperty_set_x_name(p, "X-WR-TIMEZONE");
                icalcomponent_add_property(root, p);
            }
            for (icalcomponent *c : std::as_const(group.timezones))
                icalcomponent_add_component(root, c);
            group.timezones.clear();
            if (group.master) {
                icalcomponent_add_component(root, group.master);
                group.master = nullptr;
            } else {
                out.problems.append(
                    {IcsProblem::Severity::Warning, group.line,
                     u"%1 has overrides but no master; they are kept as single occurrences"_s.arg(group.uid)});
            }
            for (icalcomponent *c : std::as_const(group.overrides))
                icalcomponent_add_component(root, c);
            group.overrides.clear();
            out.payloads.append({group.uid, group.type, componentText(root), group.line});
            icalcomponent_free(root);
        }
        return out;
    }

private:
    void problem(IcsProblem::Severity severity, int line, const QString &message)
    {
        mProblems.append({severity, line, message});
    }

    void handleTop(icalcomponent *top, int topLine, const QList<int> &childLines)
    {
        const icalcomponent_kind kind = icalcomponent_isa(top);
        if (isIncidenceKind(kind)) {
            addComponent(top, topLine, {}, {});
            return;
        }
        if (kind != ICAL_VCALENDAR_COMPONENT) {
            problem(IcsProblem::Severity::Error, topLine, u"%1 is not a calendar; skipped"_s.arg(kindName(top)));
            return;
        }

        // The calendar's own properties: report what libical could not read.
        for (icalproperty *p = icalcomponent_get_first_property(top, ICAL_XLICERROR_PROPERTY); p;
             p = icalcomponent_get_next_property(top, ICAL_XLICERROR_PROPERTY))
            problem(IcsProblem::Severity::Warning, topLine,
                    u"Broken calendar property ignored: %1"_s.arg(fromIcal(icalproperty_get_xlicerror(p))));

        QHash<QByteArray, icalcomponent *> timezones;
        QList<icalcomponent *> children;
        for (icalcomponent *c = icalcomponent_get_first_component(top, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(top, ICAL_ANY_COMPONENT)) {
            children.append(c);
            if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) {
                if (icalproperty *tzid = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY))
                    timezones.insert(QByteArray(icalproperty_get_tzid(tzid)), c);
            }
        }
        QByteArray defaultZone;
        if (icalproperty *p = findXProperty(top, QByteArrayLiteral("X-WR-TIMEZONE")))
            defaultZone = QByteArray(icalproperty_get_x(p)).trimmed();

        // Our own count of the calendar's children gives their lines, as long as it agrees
        // with libical's.
        const bool linesKnown = childLines.size() == children.size();
        for (qsizetype i = 0; i < children.size(); ++i) {
            icalcomponent *child = children.at(i);
            const int line = linesKnown ? childLines.at(i) : topLine;
            const icalcomponent_kind childKind = icalcomponent_isa(child);
            if (childKind == ICAL_VTIMEZONE_COMPONENT)
                continue;
            if (isIncidenceKind(childKind))
                addComponent(child, line, timezones, defaultZone);
            else
                problem(IcsProblem::Severity::Warning, line,
                        u"%1 skipped: not an event, to-do or journal entry"_s.arg(kindName(child)));
        }
    }

    void addComponent(icalcomponent *source, int line, const QHash<QByteArray, icalcomponent *> &timezones,
                      const QByteArray &defaultZone)
    {
        icalcomponent *component = icalcomponent_new_clone(source);
        const QString kind = kindName(component);
        for (const QString &error : takeParseErrors(component))
            problem(IcsProblem::Severity::Warning, line, u"Broken content in %1 dropped: %2"_s.arg(kind, error));

        const icalcomponent_kind componentKind = icalcomponent_isa(component);
        if (componentKind == ICAL_VEVENT_COMPONENT &&
            !icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY)) {
            problem(IcsProblem::Severity::Error, line, u"VEVENT without a readable DTSTART skipped"_s);
            icalcomponent_free(component);
            return;
        }

        icalproperty *uidProperty = icalcomponent_get_first_property(component, ICAL_UID_PROPERTY);
        QString uid = uidProperty ? fromIcal(icalproperty_get_uid(uidProperty)).trimmed() : QString();
        if (uid.isEmpty()) {
            uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            if (uidProperty) {
                icalcomponent_remove_property(component, uidProperty);
                icalproperty_free(uidProperty);
            }
            icalcomponent_add_property(component, icalproperty_new_uid(uid.toUtf8().constData()));
            problem(IcsProblem::Severity::Warning, line, u"%1 without UID given the UID %2"_s.arg(kind, uid));
        }

        auto it = mGroupIndex.constFind(uid);
        if (it == mGroupIndex.constEnd()) {
            Group group;
            group.uid = uid;
            group.type = incidenceType(componentKind).value_or(IncidenceType::Event);
            group.line = line;
            mGroups.append(group);
            it = mGroupIndex.insert(uid, int(mGroups.size() - 1));
        }
        Group &group = mGroups[*it];
        if (group.type != incidenceType(componentKind).value_or(IncidenceType::Event)) {
            problem(IcsProblem::Severity::Error, line,
                    u"%1 with UID %2 skipped: the UID belongs to another kind of component"_s.arg(kind, uid));
            icalcomponent_free(component);
            return;
        }

        if (icalproperty *rid = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY)) {
            const QByteArray id = takeIcalString(icalproperty_as_ical_string_r(rid)).trimmed();
            if (group.overrideIds.contains(id)) {
                problem(IcsProblem::Severity::Error, line,
                        u"Second override of the same occurrence of %1 skipped"_s.arg(uid));
                icalcomponent_free(component);
                return;
            }
            group.overrideIds.insert(id);
            group.overrides.append(component);
        } else if (group.master) {
            problem(
                IcsProblem::Severity::Error, line,
                u"Second %1 with UID %2 skipped (the first begins at line %3)"_s.arg(kind, uid).arg(group.masterLine));
            icalcomponent_free(component);
            return;
        } else {
            group.master = component;
            group.masterLine = line;
        }

        QSet<QByteArray> used;
        collectTzids(component, used);
        for (const QByteArray &tzid : std::as_const(used)) {
            icalcomponent *definition = timezones.value(tzid);
            if (definition && !group.timezoneIds.contains(tzid)) {
                group.timezoneIds.insert(tzid);
                group.timezones.append(icalcomponent_new_clone(definition));
            }
        }
        if (group.defaultZone.isEmpty())
            group.defaultZone = defaultZone;
    }

    QList<Group> mGroups;
    QHash<QString, int> mGroupIndex;
    QList<IcsProblem> mProblems;
};
} // namespace

IcsSplitResult IcsFile::split(const QByteArray &data)
{
    IcalErrorGuard guard;
    Splitter splitter;
    splitter.run(data);
    return splitter.result();
}

QByteArray IcsFile::join(const QList<QByteArray> &payloads)
{
    IcalErrorGuard guard;
    icalcomponent *root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(root, icalproperty_new_version("2.0"));
    icalcomponent_add_property(root, icalproperty_new_prodid(ProductId));
    QSet<QByteArray> timezones;
    QSet<QByteArray> defaultZones;
    bool someWithoutDefault = false;
    for (const QByteArray &payload : payloads) {
        icalcomponent *parsed = icalparser_parse_string(payload.constData());
        if (!parsed)
            continue;
        takeParseErrors(parsed);
        const icalcomponent_kind kind = icalcomponent_isa(parsed);
        if (isIncidenceKind(kind)) {
            icalcomponent_add_component(root, parsed);
            someWithoutDefault = true;
            continue;
        }
        if (kind != ICAL_VCALENDAR_COMPONENT) {
            icalcomponent_free(parsed);
            continue;
        }
        if (icalproperty *p = findXProperty(parsed, QByteArrayLiteral("X-WR-TIMEZONE")))
            defaultZones.insert(QByteArray(icalproperty_get_x(p)).trimmed());
        else
            someWithoutDefault = true;
        for (icalcomponent *c = icalcomponent_get_first_component(parsed, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(parsed, ICAL_ANY_COMPONENT)) {
            if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) {
                icalproperty *tzid = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
                const QByteArray id = tzid ? QByteArray(icalproperty_get_tzid(tzid)) : QByteArray();
                if (id.isEmpty() || timezones.contains(id))
                    continue;
                timezones.insert(id);
            } else if (!isIncidenceKind(icalcomponent_isa(c))) {
                continue;
            }
            icalcomponent_add_component(root, icalcomponent_new_clone(c));
        }
        icalcomponent_free(parsed);
    }
    // A calendar-wide default zone can only be kept when every item agrees on it.
    if (defaultZones.size() == 1 && !someWithoutDefault) {
        icalproperty *p = icalproperty_new_x(defaultZones.begin()->constData());
        icalproperty_set_x_name(p, "X-WR-TIMEZONE");
        icalcomponent_add_property(root, p);
    }
    const QByteArray text = componentText(root);
    icalcomponent_free(root);
    return text;
}
} // namespace Calendar
