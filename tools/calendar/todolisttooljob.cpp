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

int priorityRank(const Calendar::Todo &todo)
{
    const int priority = todo.priority();
    return priority == 0 ? UndefinedPriorityRank : priority;
}

// The most pressing first: a due date before none, the earlier due date first, then the
// higher priority.
bool isMorePressing(const Calendar::Todo &a, const Calendar::Todo &b)
{
    const QDateTime dueA = a.dtDue();
    const QDateTime dueB = b.dtDue();
    if (dueA.isValid() != dueB.isValid()) {
        return dueA.isValid();
    }
    if (dueA.isValid() && dueA != dueB) {
        return dueA < dueB;
    }
    return priorityRank(a) < priorityRank(b);
}

QString todoLine(const Calendar::Todo &todo)
{
    const bool completed = todo.isCompleted();
    QStringList details;
    const QDateTime due = todo.dtDue();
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
    QList<Calendar::Todo> todos = calendar->todos();
    todos.removeIf([&](const Calendar::Todo &todo) {
        if (!mIncludeCompleted && todo.isCompleted()) {
            return true;
        }
        if (mDueWithinDays > 0) {
            const QDateTime due = todo.dtDue();
            // Overdue ones stay: they are the most pressing of all.
            return !due.isValid() || due.toLocalTime().date() > limit;
        }
        return false;
    });
    if (todos.isEmpty()) {
        return tr("No to-do found");
    }
    std::sort(todos.begin(), todos.end(), isMorePressing);

    QStringList lines;
    lines.reserve(qMin(todos.size(), MaxLines + 1));
    for (const Calendar::Todo &todo : std::as_const(todos)) {
        if (lines.size() == MaxLines) {
            lines.append(u"... and %1 more to-dos"_s.arg(todos.size() - MaxLines));
            break;
        }
        lines.append(todoLine(todo));
    }
    return lines.join(u'\n');
}
