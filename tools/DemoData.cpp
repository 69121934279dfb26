/*
 * Fills empty tables with an invented site: people, projects and field rules first, then one pass
 * per request that writes the request with its notes, change rows and relationships. One seeded
 * generator feeds all the random choices, so the order of the draws is part of the result: adding,
 * dropping or moving one shifts those after it. States, priorities and types come from the lists
 * that also fill the lookup tables, so a request names no value those tables lack.
 */
#include "DemoData.h"

#include "NewServer.h"
#include "RowWriter.h"

#include "data/tables/KestDB.h"
#include "platform/db/Database.h"
#include "platform/db/TransactionGuard.h"

#include <QDateTime>
#include <optional>
#include <random>

namespace kest::tools {

namespace {

struct Person {
    const char* Id;
    const char* First;
    const char* Last;
    const char* Perm;
};

// ADMIN comes first so that a demo site can be entered as its administrator,
// with every right (the System group). No demo user has a password.
const Person people[] = {
    {"ADMIN", "System", "Administrator", "System"}, {"AHARRIS", "Alice", "Harris", "User"},
    {"BKOWAL", "Bruno", "Kowal", "User"},           {"CNGUYEN", "Chi", "Nguyen", "User"},
    {"DOKAFOR", "Dayo", "Okafor", "User"},          {"ELARSEN", "Erik", "Larsen", "User"},
    {"FSILVA", "Fatima", "Silva", "User"},          {"GMORI", "Gen", "Mori", "Guest"},
};

const char* const projects[] = {"Billing", "Website", "Mobile App", "Warehouse", "Reporting", "Infrastructure"};

const char* const subjects[] = {"Login page", "Invoice export", "Search results", "Nightly import", "Print layout",
                                "User settings", "Mail notices", "Dashboard", "Price table", "Archive job"};
const char* const problems[] = {"fails with an error", "is too slow", "shows wrong totals", "needs a new option",
                                "loses changes", "times out", "crashes on empty input", "needs review"};

constexpr int daysCovered = 3 * 365;

class Dice {
public:
    explicit Dice(unsigned seed) : engine_(seed) {}
    // Gives 0 to n - 1, so n must be at least 1; the distribution needs a lower bound no greater
    // than its upper one.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    // The draw is 0 to 99, so chance(30) holds for the thirty values 0 to 29.
    bool chance(int percent) { return below(100) < percent; }

private:
    std::mt19937 engine_;
};

// Old value under key .1, new value under .2; an empty side gets no line. A field F going from New
// to Closed gives [Log.Edits], F.1=New and F.2=Closed, joined by CR LF with none at the end.
QString changeText(const QString& field, const QString& before, const QString& after)
{
    QString text = QStringLiteral("[Log.Edits]");
    if (!before.isEmpty()) {
        text += QStringLiteral("\r\n") + field + QStringLiteral(".1=") + before;
    }
    if (!after.isEmpty()) {
        text += QStringLiteral("\r\n") + field + QStringLiteral(".2=") + after;
    }
    return text;
}

} // namespace

DemoSummary addDemoData(TDatabase& database, int requests, unsigned seed)
{
    // Stays empty when the caller has a transaction open, as makeServerDirectory does; the rows
    // then stand or fall with the caller's commit.
    std::optional<kest::db::TransactionGuard> transaction;
    if (!database.InTransaction()) {
        transaction.emplace(database);
    }
    DemoSummary summary;
    Dice dice(seed);

    {
        RowWriter rows(database, tblPeople, {fld_Name, fld_First_Name, fld_Last_Name, fld_Net_Login, fld_Perm,
                                             fld_Email, fld_Inactive});
        for (const Person& p : people) {
            const QString id = QLatin1String(p.Id);
            rows.append({id, QLatin1String(p.First), QLatin1String(p.Last), id.toLower(), QLatin1String(p.Perm),
                         id.toLower() + QStringLiteral("@example.org"), 0});
        }
        summary.People = rows.written();
    }
    {
        RowWriter rows(database, tblProject, {fld_Project, fldDescription_, fldSort_, fld_Inactive});
        for (const char* project : projects) {
            rows.append({QLatin1String(project), QLatin1String(project), double(summary.Projects + 1), 0});
            ++summary.Projects;
        }
    }
    // As a site would have them: the fields whose values come from the
    // tables filled here offer those values, and an unknown value is asked about.
    writeFieldRules(database, {{fld_STATUS, tblStatus}, {fld_Project, tblProject}, {fld_Req_Type, tblReqType}});

    const QList<StateValue>& states = defaultStates();
    const QStringList& priorities = defaultPriorities();
    const QStringList& types = defaultRequestTypes();
    const int openPriorities = int(priorities.size()) - 1;
    const int peopleCount = int(std::size(people));
    const QDateTime end(QDate::currentDate(), QTime(17, 0));

    // Each field list fixes the order of the values in the append calls below. RowWriter checks
    // only their number, so a swapped pair would go into the wrong columns unnoticed.
    RowWriter log(database, tblLog,
                  {fld_ID, fld_Title, fld_PRIORITY, fld_STATUS, fld_OWNER, fld_CO_OWNER, fld_AUTHOR, fld_Project,
                   fld_Req_Type, fld_CREATE_DATE, fld_OPEN_DATE, fld_Nxt_Action, fld_CLOSE_DATE, fld_CLOSED_BY,
                   fld_Est_Effort, fld_Act_Effort, fld_DESCRIPTION, fld_DESC_AUTHOR, fld_DESC_DATE, fld_Approved,
                   fld_UPDATED, fld_UPDATED_BY, fld_Discuss_Cmt, fld_Flag_Cmt, fld_Check_Cmt});
    RowWriter notes(database, tblLogCmt,
                    {fld_ID, fld_COMMENT_ID, fld_Comment_Type, fld_Comment_Date, fldLogCmt_UPDATED_BY, fld_Comments,
                     fld_Recipients});
    RowWriter relations(database, tblLogRel, {fld_ID, fld_Relation, fld_OTHER_ID});
    RowWriter changes(database, tblLogChg, {fld_ID, fld_Change_Id, fld_UPDATED, fld_UPDATED_BY, fld_Change_Info});

    for (int id = 1; id <= requests; ++id) {
        // Older requests are more often closed; dates spread over three years.
        const int age = dice.below(daysCovered);
        const QDateTime created = end.addDays(-age).addSecs(-dice.below(8 * 3600));
        // At age 730 the first draw closes 730 of 1095, two in three, and the second a tenth of
        // the rest: seventy percent in all. A request made today still has ten percent.
        const bool closed = dice.below(daysCovered) < age || dice.chance(10);
        // The last state is the closing one, so open requests draw from indexes 0 to 4 of the six.
        // The priority below follows the same flag.
        const int stateIndex = closed ? int(states.size()) - 1 : dice.below(int(states.size()) - 1);
        const QString state = states[stateIndex].Name;
        const QString priority = closed ? priorities.last() : priorities[dice.below(openPriorities)];
        // People other than ADMIN own the requests.
        const QString owner = QLatin1String(people[1 + dice.below(peopleCount - 1)].Id);
        const QString author = QLatin1String(people[dice.below(peopleCount)].Id);
        const QVariant coOwner = dice.chance(30) ? QVariant(QLatin1String(people[1 + dice.below(peopleCount - 1)].Id))
                                                 : QVariant();
        const QString subject = QLatin1String(subjects[dice.below(int(std::size(subjects)))]);
        const QString problem = QLatin1String(problems[dice.below(int(std::size(problems)))]);
        // Adds at most age days, so no request closes after today; the + 1 keeps the argument
        // valid when age is 0.
        const QDateTime closedAt = closed ? created.addDays(dice.below(age + 1)) : QDateTime();
        const QDateTime updated = closed ? closedAt : created.addDays(dice.below(age + 1));
        const double estimate = double(1 + dice.below(40)) / 2.0;

        // Note IDs count down per request from -1 (the oldest note), as
        // the client numbers them, so the markers name notes of this request.
        int discuss = 0;
        int flag = 0;
        int noteID = 0;
        // Request 5 gets note -1 and keeps flag at 0; request 20 gets notes -1 and -2. A marker of
        // 0 names no note, since the IDs start at -1.
        if (id % 5 == 0) {
            // A discussion note, and now and then a flag note to the owner.
            discuss = --noteID;
            ++summary.Notes;
            notes.append({id, discuss, 1, created.addDays(1), author,
                          QStringLiteral("Can we agree on the scope of this before work starts?"), QVariant()});
            if (id % 20 == 0) {
                flag = --noteID;
                ++summary.Notes;
                notes.append({id, flag, 100, created.addDays(2), author,
                              QStringLiteral("Please look at this one first."), owner});
            }
        }

        // A braced list is evaluated from left to right, which keeps the draws made here in a
        // fixed order. Open requests store null for closing date, closer and actual effort; closed
        // ones store null for the next action. Actual effort is 0.5 to 1.49 times the estimate: 8
        // with a draw of 75 gives 8 * 1.25 = 10.
        log.append({id, QStringLiteral("%1 %2").arg(subject, problem), priority, state, owner, coOwner, author,
                    QLatin1String(projects[dice.below(int(std::size(projects)))]), types[dice.below(int(types.size()))],
                    created, created, closed || dice.chance(50) ? QVariant() : QVariant(end.date().addDays(dice.below(30))),
                    closed ? QVariant(closedAt) : QVariant(), closed ? QVariant(owner) : QVariant(), estimate,
                    closed ? QVariant(estimate * (0.5 + dice.below(100) / 100.0)) : QVariant(),
                    QStringLiteral("Reported by %1: the %2 %3.\r\nSteps and details follow in the notes.")
                        .arg(author, subject.toLower(), problem),
                    author, created, closed ? 1 : 0, updated, closed ? owner : author, discuss, flag, 0});

        // Change IDs come from the running total, so they go on counting from one request to the
        // next instead of restarting.
        changes.append({id, ++summary.Changes, created, author, changeText(fld_STATUS, QString(), states.first().Name)});
        if (stateIndex != 0) {
            changes.append({id, ++summary.Changes, updated, owner, changeText(fld_STATUS, states.first().Name, state)});
        }

        // Every tenth request is the child of an earlier one: one row each way.
        if (id % 10 == 0) {
            // Drawn from 1 to id - 1, so the parent is already written and is never the request
            // itself: request 10 gets one of 1 to 9.
            const int parent = 1 + dice.below(id - 1);
            relations.append({id, 1, parent});
            relations.append({parent, 2, id});
            summary.Relations += 2;
        }
        ++summary.Requests;
    }

    if (transaction) {
        transaction->commit();
    }
    return summary;
}

} // namespace kest::tools
