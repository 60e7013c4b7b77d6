#include "todolisttooljob.h"

#include "calendarhelpers.h"

#include <calendar/calendartypes.h>
#include <calendar/memorycalendar.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{
// A model reads the answer whole; past this many lines it only learns how many more there are.
constexpr qsizetype MaxLines = 200;
// Where an undefined priority sorts: after the lowest defined one (9).
constexpr int UndefinedPriorityRank = 10;

// A to-do with what the order needs, read once: reading a due date resolves its zone.
struct Entry
{
    Calendar::Todo todo;
    QDateTime due;
    int priorityRank = UndefinedPriorityRank;
};

// The most pressing first: a due date before none, the earlier due date first, then the
// higher priority.
bool isMorePressing(const Entry &a, const Entry &b)
{
    if (a.due.isValid() != b.due.isValid()) {
        return a.due.isValid();
    }
    if (a.due.isValid() && a.due != b.due) {
        return a.due < b.due;
    }
    return a.priorityRank < b.priorityRank;
}

QString todoLine(const Entry &entry)
{
    const Calendar::Todo &todo = entry.todo;
    const bool completed = todo.isCompleted();
    QStringList details;
    const QDateTime &due = entry.due;
    if (due.isValid()) {
        details.append(u"due "_s +
                       (todo.allDay() ? due.date().toString(Qt::ISODate) : CalendarHelpers::formatDateTime(due)));
        if (todo.isOverdue()) {
            details.append(u"overdue"_s);
        }
    }
    if (todo.priority() >= 1) {
        details.append(u"priority %1"_s.arg(todo.priority()));
    }
    if (!completed && todo.percentComplete() > 0) {
        details.append(u"%1% done"_s.arg(todo.percentComplete()));
    }
    const qint64 id = CalendarHelpers::itemIdProperty(todo);
    if (id >= 0) {
        details.append(u"id: %1"_s.arg(id));
    }
    QString line = (completed ? u"[x] "_s : u"[ ] "_s) + todo.summary();
    if (!details.isEmpty()) {
        line += u" ("_s + details.join(u", "_s) + u')';
    }
    return line;
}
} // namespace

TodoListToolJob::TodoListToolJob(QObject *parent)
    : CalendarToolJobBase(parent)
{ }

TodoListToolJob::~TodoListToolJob() = default;

QStringList TodoListToolJob::mimeTypes() const
{
    return {QString(Calendar::TodoMimeType)};
}

QString TodoListToolJob::textForCalendar(std::shared_ptr<Calendar::MemoryCalendar> calendar)
{
    const QDate limit = QDate::currentDate().addDays(mDueWithinDays);
    const QList<Calendar::Todo> todos = calendar->todos();
    QList<Entry> entries;
    entries.reserve(todos.size());
    for (const Calendar::Todo &todo : todos) {
        if (!mIncludeCompleted && todo.isCompleted()) {
            continue;
        }
        const QDateTime due = todo.dtDue();
        // Overdue ones stay: they are the most pressing of all.
        if (mDueWithinDays > 0 && (!due.isValid() || due.toLocalTime().date() > limit)) {
            continue;
        }
        const int priority = todo.priority();
        entries.append({todo, due, priority == 0 ? UndefinedPriorityRank : priority});
    }
    if (entries.isEmpty()) {
        return tr("No to-do found");
    }
    std::sort(entries.begin(), entries.end(), isMorePressing);

    QStringList lines;
    lines.reserve(qMin(entries.size(), MaxLines + 1));
    for (const Entry &entry : std::as_const(entries)) {
        if (lines.size() == MaxLines) {
            lines.append(u"... and %1 more to-dos"_s.arg(entries.size() - MaxLines));
            break;
        }
        lines.append(todoLine(entry));
    }
    return lines.join(u'\n');
}
