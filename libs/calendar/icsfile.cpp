/*
 * Cuts a calendar file into one self-contained payload per UID, and joins payloads into one file
 * again. Splitting unfolds the lines, turns them into UTF-8 and feeds them to libical one by one;
 * each finished top component goes to handleTop(), which sorts clones of its incidences into
 * groups, and result() writes a calendar for each group. Beside libical's tree runs a second one
 * of line numbers, used to say where a problem lies. Joining gathers the incidences of all
 * payloads under one root and keeps one definition per time zone.
 */
#include "icsfile.h"

#include "componentkind_p.h"
#include "icalsupport_p.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Calendar
{
using namespace Internal;

namespace
{
constexpr char ProductId[] = "-//Corvel//Calendar 1.0//EN";

// One content line after unfolding; `line` is the number, counted from 1, of the physical line on
// which it starts.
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
        // Skipped but already counted, so the numbers of later lines still match the file.
        if (raw.trimmed().isEmpty())
            continue;
        lines.append({raw, number});
    }
    return lines;
}

// Where the parts of a content line are: the name ends at nameEnd, each parameter spans
// [first, second) from its ';', and the value begins at valueStart (after the first ':' outside
// quotes; -1 when there is none).
struct LineParts
{
    qsizetype nameEnd = 0;
    QList<std::pair<qsizetype, qsizetype>> parameters;
    qsizetype valueStart = -1;
};

// "DTSTART;TZID=Europe/Berlin:20240101T090000" gives nameEnd 7, one parameter {7, 26} and
// valueStart 27. The second loop starts on the delimiter that ended the name, so a first ';' opens
// a parameter and a first ':' ends the search.
LineParts lineParts(const QByteArray &line)
{
    LineParts parts;
    qsizetype i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':')
        ++i;
    parts.nameEnd = i;
    bool quoted = false;
    qsizetype parameterStart = -1;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ';' || c == ':')) {
            if (parameterStart >= 0)
                parts.parameters.append({parameterStart, i});
            if (c == ':') {
                parts.valueStart = i + 1;
                return parts;
            }
            parameterStart = i;
        }
    }
    // No ':' was found outside quotes, which is also the outcome of a quote left open. valueStart
    // stays -1 and a parameter still open is not recorded.
    return parts;
}

// A parameter's name (upper-cased) and value (unquoted).
std::pair<QByteArray, QByteArray> parameter(const QByteArray &line, std::pair<qsizetype, qsizetype> range)
{
    // The range starts at the ';', hence the + 1: {7, 26} gives the 18 bytes "TZID=Europe/Berlin".
    const QByteArray text = line.mid(range.first + 1, range.second - range.first - 1);
    const qsizetype equals = text.indexOf('=');
    QByteArray value = equals < 0 ? QByteArray() : text.mid(equals + 1).trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return {text.left(equals).trimmed().toUpper(), value};
}

bool isAscii(const QByteArray &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](char c) { return uchar(c) < 0x80; });
}

// The line in UTF-8, which is all that libical and the store take. A line in another charset
// is read in the one its CHARSET parameter names (which is then dropped, since it no longer
// describes the bytes), else as UTF-8 when it is that, else as Windows-1252, which every byte
// sequence decodes in; `fallback` then says so.
QByteArray utf8Line(const QByteArray &line, bool *fallback)
{
    *fallback = false;
    // Bytes below 0x80 are UTF-8 already, so the line goes back untouched, a CHARSET parameter
    // included.
    if (isAscii(line))
        return line;
    const LineParts parts = lineParts(line);
    for (const auto &range : parts.parameters) {
        const auto [name, value] = parameter(line, range);
        // A declared UTF-8 is not taken at its word: the line still has to pass the check below.
        if (name != "CHARSET" || value.compare("UTF-8", Qt::CaseInsensitive) == 0 ||
            value.compare("UTF8", Qt::CaseInsensitive) == 0)
            continue;
        QStringDecoder declared(value.constData());
        // A charset that Qt does not know is treated as if none had been declared.
        if (!declared.isValid())
            break;
        // Cuts the parameter out together with its ';'. With the range {7, 26},
        // "SUMMARY;CHARSET=ISO-8859-1:" becomes "SUMMARY:", followed by the value.
        const QByteArray rest = line.left(range.first) + line.mid(range.second);
        return QString(declared.decode(rest)).toUtf8();
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() does its work when converted to a QString, so the text has to be made before
    // hasError() is asked.
    const QString text = utf8.decode(line);
    if (!utf8.hasError())
        return line;
    *fallback = true;
    QStringDecoder windows1252("windows-1252");
    // Whether Qt knows windows-1252 depends on how it was built; Latin-1 needs no such support.
    return windows1252.isValid() ? QString(windows1252.decode(line)).toUtf8() : QString::fromLatin1(line).toUtf8();
}

// libical drops a property without a value, but an empty TEXT value is valid ("SUMMARY:").
// Such a value reaches libical as this one character, which no valid text holds, and is
// emptied again once parsed.
constexpr char EmptyTextStandIn[] = "\x7f";

bool hasEmptyTextValue(const QByteArray &line)
{
    const LineParts parts = lineParts(line);
    // The value is empty when it would begin just past the end: "SUMMARY:" has size 8 and
    // valueStart 8. A line without a ':' has -1 and fails here too.
    if (parts.valueStart != line.size())
        return false;
    const QByteArray name = line.left(parts.nameEnd).trimmed().toUpper();
    const icalproperty_kind kind = name.startsWith("X-") ? ICAL_X_PROPERTY : icalproperty_string_to_kind(name);
    if (kind != ICAL_X_PROPERTY && icalproperty_kind_to_value_kind(kind) != ICAL_TEXT_VALUE)
        return false;
    for (const auto &range : parts.parameters) {
        const auto [parameterName, value] = parameter(line, range);
        if (parameterName == "VALUE" && value.compare("TEXT", Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

void restoreEmptyTexts(icalcomponent *component)
{
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        icalvalue *value = icalproperty_get_value(p);
        if (!value)
            continue;
        // X- properties can hold a value kind of their own with its own accessors, so both kinds
        // have to be checked.
        const icalvalue_kind kind = icalvalue_isa(value);
        if (kind == ICAL_TEXT_VALUE && qstrcmp(icalvalue_get_text(value), EmptyTextStandIn) == 0)
            icalvalue_set_text(value, "");
        else if (kind == ICAL_X_VALUE && qstrcmp(icalvalue_get_x(value), EmptyTextStandIn) == 0)
            icalvalue_set_x(value, "");
    }
    for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        restoreEmptyTexts(child);
}

// How many problems libical finds in one content line read on its own. Its parser reads a
// file line by line, so this is what it found in that line within the file.
int problemsInLine(const QByteArray &line)
{
    const QByteArray text = "BEGIN:VCALENDAR\r\n" + line + "\r\nEND:VCALENDAR\r\n";
    icalcomponent *parsed = icalparser_parse_string(text.constData());
    if (!parsed)
        return 0;
    const int count = int(takeParseErrors(parsed).size());
    icalcomponent_free(parsed);
    return count;
}

// libical ends some messages with ": " and the offending text, which may be empty.
QString problemText(const QString &message)
{
    QString text = message.trimmed();
    // Repeated because the offending text may itself end in a colon: "Parse error: :" becomes
    // "Parse error:" and then "Parse error".
    while (text.endsWith(u':'))
        text = text.chopped(1).trimmed();
    return text;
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

// What will become one payload: the components that share a UID. The group owns its component
// pointers, which are clones, until result() moves them into a calendar. The two id sets only
// serve to keep duplicates out.
struct Group
{
    QString uid;
    IncidenceType type = IncidenceType::Event;
    // Where the UID was first met, which may be an override; masterLine stays 0 until the master
    // itself turns up.
    int line = 0;
    int masterLine = 0;
    icalcomponent *master = nullptr;
    QList<icalcomponent *> overrides;
    QSet<QByteArray> overrideIds;
    QList<icalcomponent *> timezones;
    QSet<QByteArray> timezoneIds;
    QByteArray defaultZone;
};

// Serves one file: run() fills the groups, then result() empties them of their components. A
// second call of result() would find the groups without content.
class Splitter
{
public:
    ~Splitter()
    {
        // Frees what result() has not taken over. Components that it moved are no longer listed
        // here, so none is freed twice.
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
            // An index into mNodes and not a pointer, since the list grows while the frame is
            // open.
            int node;
        };
        QList<Frame> stack;
        int topLine = 0;
        // Nonzero while a run of stray lines lasts, so that the run gives one warning; the next
        // BEGIN resets it.
        int strayFrom = 0;
        // Lines not in UTF-8 are said once per file, at the first of them.
        int fallbackLines = 0;
        qsizetype fallbackProblem = -1;

        icalparser *parser = icalparser_new();
        // Takes a copy because the parser wants writable text while mLines must keep its own for
        // problemLines(). The parser returns a component once the outermost one is closed.
        // handleTop() clones what it keeps, so the component can be freed right after.
        auto feed = [&](QByteArray line) {
            if (icalcomponent *top = icalparser_add_line(parser, line.data())) {
                handleTop(top, topLine);
                icalcomponent_free(top);
            }
        };

        mLines = logicalLines(data);
        for (qsizetype index = 0; index < mLines.size(); ++index) {
            // A reference, so that the changes made below stay in mLines and problemsInLine()
            // later reads the same text as the parser did.
            LogicalLine &l = mLines[index];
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
            bool fallback = false;
            l.text = utf8Line(l.text, &fallback);
            if (fallback && fallbackLines++ == 0) {
                fallbackProblem = mProblems.size();
                problem(IcsProblem::Severity::Warning, l.line, u"Text not in UTF-8 read as Windows-1252"_s);
            }
            if (begin) {
                const QByteArray name = l.text.mid(6).trimmed().toUpper();
                if (stack.isEmpty()) {
                    // The nodes of the previous top component can go: handleTop() used them when
                    // that component was closed.
                    topLine = l.line;
                    mNodes.clear();
                }
                // Taken before the append, so the outermost BEGIN gets 0, the index at which
                // handleTop() expects the root.
                const int node = int(mNodes.size());
                mNodes.append({l.line, {}, {}});
                if (!stack.isEmpty())
                    mNodes[stack.last().node].children.append(node);
                stack.append({name, l.line, node});
            } else if (end) {
                const QByteArray name = l.text.mid(4).trimmed().toUpper();
                // The stack cannot be empty here, since an END with nothing open was taken as
                // stray text above. The innermost frame is closed whatever name the END gives; a
                // different name only adds a warning.
                const Frame open = stack.takeLast();
                if (name != open.name)
                    problem(IcsProblem::Severity::Warning, l.line,
                            u"END:%1 closes %2 begun at line %3"_s
                                .arg(QString::fromUtf8(name), QString::fromUtf8(open.name))
                                .arg(open.line));
            } else {
                if (hasEmptyTextValue(l.text))
                    l.text += EmptyTextStandIn;
                mNodes[stack.last().node].ownLines.append(index);
            }
            // Fed after the bookkeeping, because the END of a top component runs handleTop() at
            // once, and that reads mNodes and mLines.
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
        // Problems are only ever appended, so the index kept from the first such line still fits.
        // With 4 such lines the message ends in "(so were 3 more lines)".
        if (fallbackLines > 1)
            mProblems[fallbackProblem].message += u" (so were %1 more lines)"_s.arg(fallbackLines - 1);
    }

    IcsSplitResult result()
    {
        IcsSplitResult out;
        // The warnings about missing masters are added behind these, so the list as a whole is not
        // ordered by line.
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
            // The root now owns the clones. They are struck from the group so that the destructor
            // does not free them again; the same goes for the master and the overrides.
            group.timezones.clear();
            if (group.master) {
                icalcomponent_add_component(root, group.master);
                group.master = nullptr;
            } else {
                // Such a group holds at least one override, since the component that creates a
                // group is either its master or an override and cannot be a duplicate.
                out.problems.append(
                    {IcsProblem::Severity::Warning, group.line,
                     u"%1 has overrides but no master; they are kept as single occurrences"_s.arg(group.uid)});
            }
            for (icalcomponent *c : std::as_const(group.overrides))
                icalcomponent_add_component(root, c);
            group.overrides.clear();
            // The text is taken before the root is freed, as that frees the moved components with
            // it.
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

    // The lines of a component's own properties, then of its components', in the order in
    // which takeParseErrors() reports their problems.
    void collectLines(int node, bool withChildren, QList<qsizetype> &lines) const
    {
        lines += mNodes.at(node).ownLines;
        if (withChildren) {
            for (int child : mNodes.at(node).children)
                collectLines(child, true, lines);
        }
    }

    // The line of each of a component's problems: that of the property it is about. Where
    // libical found other problems than those of its lines read one by one, only the
    // component's own line can be named.
    QList<int> problemLines(int node, bool withChildren, int fallback, qsizetype count) const
    {
        QList<int> lines;
        if (node >= 0) {
            QList<qsizetype> candidates;
            collectLines(node, withChildren, candidates);
            for (qsizetype index : std::as_const(candidates)) {
                // A line with two problems is listed twice, so that the result has one entry per
                // problem and can be read by the same index.
                const int problems = problemsInLine(mLines.at(index).text);
                for (int i = 0; i < problems; ++i)
                    lines.append(mLines.at(index).line);
            }
        }
        if (lines.size() != count)
            lines = QList<int>(count, fallback);
        return lines;
    }

    void handleTop(icalcomponent *top, int topLine)
    {
        // The root node is that of the top component (see run()).
        const int topNode = mNodes.isEmpty() ? -1 : 0;
        restoreEmptyTexts(top);
        const icalcomponent_kind kind = icalcomponent_isa(top);
        if (isIncidenceKind(kind)) {
            // An incidence outside any calendar brings neither zone definitions nor a default
            // zone.
            addComponent(top, topLine, topNode, {}, {});
            return;
        }
        if (kind != ICAL_VCALENDAR_COMPONENT) {
            problem(IcsProblem::Severity::Error, topLine, u"%1 is not a calendar; skipped"_s.arg(kindName(top)));
            return;
        }

        // The calendar's own properties: report what libical could not read.
        QStringList calendarErrors;
        for (icalproperty *p = icalcomponent_get_first_property(top, ICAL_XLICERROR_PROPERTY); p;
             p = icalcomponent_get_next_property(top, ICAL_XLICERROR_PROPERTY))
            calendarErrors.append(fromIcal(icalproperty_get_xlicerror(p)));
        // Without the children, because addComponent() reports theirs; counting their lines here
        // would spoil the match.
        const QList<int> calendarErrorLines = problemLines(topNode, false, topLine, calendarErrors.size());
        for (qsizetype i = 0; i < calendarErrors.size(); ++i)
            problem(IcsProblem::Severity::Warning, calendarErrorLines.at(i),
                    u"Broken calendar property ignored: %1"_s.arg(problemText(calendarErrors.at(i))));

        // The pointers are borrowed from `top` and hold only while it lives, so addComponent()
        // clones those it needs. When a TZID is defined twice, the later definition replaces the
        // earlier one.
        QHash<QByteArray, icalcomponent *> timezones;
        QList<icalcomponent *> children;
        for (icalcomponent *c = icalcomponent_get_first_component(top, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(top, ICAL_ANY_COMPONENT)) {
            // All children are gathered before any is handled: a VTIMEZONE may stand behind the
            // events that use it, and the total is needed for the comparison below.
            children.append(c);
            if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) {
                if (icalproperty *tzid = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY))
                    timezones.insert(QByteArray(icalproperty_get_tzid(tzid)), c);
            }
        }
        // Stays empty when the property is absent or blank, which addComponent() takes as no
        // default.
        QByteArray defaultZone;
        if (icalproperty *p = findXProperty(top, QByteArrayLiteral("X-WR-TIMEZONE")))
            defaultZone = QByteArray(icalproperty_get_x(p)).trimmed();

        // Our own count of the calendar's children gives their lines, as long as it agrees
        // with libical's.
        const QList<int> childNodes = topNode >= 0 ? mNodes.at(topNode).children : QList<int>();
        // Children are paired by position, time zones included. When the counts differ, a pairing
        // could name wrong lines, so node -1 makes problemLines() fall back to the line of the
        // calendar.
        const bool linesKnown = childNodes.size() == children.size();
        for (qsizetype i = 0; i < children.size(); ++i) {
            icalcomponent *child = children.at(i);
            const int node = linesKnown ? childNodes.at(i) : -1;
            const int line = linesKnown ? mNodes.at(node).line : topLine;
            const icalcomponent_kind childKind = icalcomponent_isa(child);
            if (childKind == ICAL_VTIMEZONE_COMPONENT)
                continue;
            if (isIncidenceKind(childKind))
                addComponent(child, line, node, timezones, defaultZone);
            else
                problem(IcsProblem::Severity::Warning, line,
                        u"%1 skipped: not an event, to-do or journal entry"_s.arg(kindName(child)));
        }
    }

    void addComponent(icalcomponent *source, int line, int node, const QHash<QByteArray, icalcomponent *> &timezones,
                      const QByteArray &defaultZone)
    {
        // The source belongs to the top component, which is freed after handleTop(). From here on
        // the clone must either go into a group or be freed on each early return.
        icalcomponent *component = icalcomponent_new_clone(source);
        const QString kind = kindName(component);
        // Takes the error properties out of the clone, so that they are not written into the
        // payload.
        const QStringList errors = takeParseErrors(component);
        const QList<int> errorLines = problemLines(node, true, line, errors.size());
        for (qsizetype i = 0; i < errors.size(); ++i)
            problem(IcsProblem::Severity::Warning, errorLines.at(i),
                    u"Broken content in %1 dropped: %2"_s.arg(kind, problemText(errors.at(i))));

        const icalcomponent_kind componentKind = icalcomponent_isa(component);
        // Tested after the errors are taken: a DTSTART that libical could not read is gone by now
        // and counts as missing. To-dos and journal entries may do without one.
        if (componentKind == ICAL_VEVENT_COMPONENT &&
            !icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY)) {
            problem(IcsProblem::Severity::Error, line, u"VEVENT without a readable DTSTART skipped"_s);
            icalcomponent_free(component);
            return;
        }

        icalproperty *uidProperty = icalcomponent_get_first_property(component, ICAL_UID_PROPERTY);
        QString uid = uidProperty ? fromIcal(icalproperty_get_uid(uidProperty)).trimmed() : QString();
        // Each component without a UID gets one of its own and so a payload of its own. A blank
        // UID property is removed first, so that the component does not end up with two.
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
        // Taken after the append above, which may move the list's elements. A group made just now
        // has the same type as its component, so the test below can only reject later ones.
        Group &group = mGroups[*it];
        if (group.type != incidenceType(componentKind).value_or(IncidenceType::Event)) {
            problem(IcsProblem::Severity::Error, line,
                    u"%1 with UID %2 skipped: the UID belongs to another kind of component"_s.arg(kind, uid));
            icalcomponent_free(component);
            return;
        }

        if (icalproperty *rid = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY)) {
            // The whole property text is compared, parameters included.
            const QByteArray id = takeIcalString(icalproperty_as_ical_string_r(rid)).trimmed();
            if (group.overrideIds.contains(id)) {
                problem(IcsProblem::Severity::Error, line,
                        u"Second override of the same occurrence of %1 skipped"_s.arg(uid));
                icalcomponent_free(component);
                return;
            }
            group.overrideIds.insert(id);
            // The group owns the component from here on, as it does a master below; past this
            // point there is no return that frees it.
            group.overrides.append(component);
        } else if (group.master) {
            problem(IcsProblem::Severity::Error, line,
                    u"Second %1 with UID %2 skipped (the first begins at line %3)"_s.arg(
                        kind, uid, QString::number(group.masterLine)));
            icalcomponent_free(component);
            return;
        } else {
            group.master = component;
            group.masterLine = line;
        }

        // Collected only now, so that a skipped component brings no time zones into the payload.
        QSet<QByteArray> used;
        collectTzids(component, used);
        for (const QByteArray &tzid : std::as_const(used)) {
            icalcomponent *definition = timezones.value(tzid);
            // A TZID without a definition in the file stays in the component, and no VTIMEZONE is
            // added for it. Groups that use the same zone each get a clone, since a component can
            // have one parent only.
            if (definition && !group.timezoneIds.contains(tzid)) {
                group.timezoneIds.insert(tzid);
                group.timezones.append(icalcomponent_new_clone(definition));
            }
        }
        // The first default zone found for the UID stays; later top components in the same file do
        // not replace it.
        if (group.defaultZone.isEmpty())
            group.defaultZone = defaultZone;
    }

    // The lines of one component: its BEGIN, its own property lines (indexes into mLines) and
    // its components (indexes into mNodes). Kept for the top component being read, whose
    // node is the first.
    struct Node
    {
        int line = 0;
        QList<qsizetype> ownLines;
        QList<int> children;
    };

    // Node::ownLines holds indexes into this list, so it must not be reordered or shortened while
    // nodes are in use.
    QList<LogicalLine> mLines;
    QList<Node> mNodes;
    // In the order in which the UIDs first appear, which is also the order of the payloads.
    QList<Group> mGroups;
    // Maps a UID to its position in mGroups; a pointer would not outlast the growth of that list.
    QHash<QString, int> mGroupIndex;
    QList<IcsProblem> mProblems;
};
} // namespace

IcsSplitResult IcsFile::split(const QByteArray &data)
{
    IcalErrorGuard guard;
    // UTF-16 files (with a BOM, or recognisable by their zero bytes) are read as UTF-8.
    QByteArray text = data;
    // Without a BOM the first two bytes decide. A file begins with ASCII such as "B", which is 42
    // 00 in little-endian and 00 42 in big-endian order.
    const bool littleEndian = data.startsWith("\xff\xfe") || (data.size() >= 2 && data[0] != 0 && data[1] == 0);
    const bool bigEndian = data.startsWith("\xfe\xff") || (data.size() >= 2 && data[0] == 0 && data[1] != 0);
    if (littleEndian || bigEndian) {
        QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        // The decoder drops a leading BOM by default.
        text = QString(decoder.decode(data)).toUtf8();
    } else if (data.startsWith("\xef\xbb\xbf")) {
        // With the BOM left in place, the first line would not start with "BEGIN:" and would be
        // ignored as stray text, and the calendar's own properties with it.
        text = data.mid(3);
    }
    Splitter splitter;
    splitter.run(text);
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
    // One item without a default zone is enough to leave the property out; otherwise that item
    // would come under a zone it never named.
    bool someWithoutDefault = false;
    for (const QByteArray &payload : payloads) {
        icalcomponent *parsed = icalparser_parse_string(payload.constData());
        if (!parsed)
            continue;
        // Drops the error properties that the parser added, so that they do not get into the
        // joined file.
        takeParseErrors(parsed);
        const icalcomponent_kind kind = icalcomponent_isa(parsed);
        if (isIncidenceKind(kind)) {
            // A bare incidence is handed to the root itself, without a clone, and so must not be
            // freed here.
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
                // The first definition of a TZID is kept and later ones are dropped, even if their
                // rules differ. A zone without an id is left out, as no value could refer to it.
                if (id.isEmpty() || timezones.contains(id))
                    continue;
                timezones.insert(id);
            } else if (!isIncidenceKind(icalcomponent_isa(c))) {
                continue;
            }
            // Cloned because `c` still belongs to `parsed`, which is freed after the loop; moving
            // it would also disturb the cursor of this loop.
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
    // An empty list of payloads still gives a calendar, with just its version and product id.
    const QByteArray text = componentText(root);
    icalcomponent_free(root);
    return text;
}
} // namespace Calendar
