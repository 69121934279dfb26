/*
 * Builds the project tree as two parallel lists, one of text lines and one of statuses, and
 * answers questions about a line from its text and position. BuildTree starts afresh, finds the
 * top ancestor and walks down through AddChildren; AddPeers then appends the peers of the same
 * request, so it has to come second, as in Rebuild. The level of a line is held only in its
 * leading blanks, which Level and DeleteTarget read back. Code that appends a line must also
 * append a status, or the lists drift apart.
 */
#include "ProjectTree.h"

#include "client/app/WorkData.h"
#include "data/services/QuorPermission.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/Exceptions.h"

namespace {

QString linksCorrupted(int ID)
{
    return QStringLiteral("Links are corrupted.\rDelete the parent relationship for %1").arg(ID);
}

} // namespace

QString TProjectTree::WorkRequestName(int ID)
{
    return ID == 0 ? QStringLiteral("New Work Request") : QStringLiteral("Work Request %1").arg(ID);
}

int TProjectTree::FindTopFor(int ID, QStringList& IDList, QString& Error)
{
    return clientState().WorkData->FindRootItem(ID, &IDList, Error);
}

QList<int> TProjectTree::relatedIDs(int ID, int Kind) const
{
    // Bound values, no ID range: every integer ID is reached.
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID AND %4 = :Kind ORDER BY %1")
                 .arg(fld_OTHER_ID, tblLogRel, fld_ID, fld_Relation));
    q.ParamByName(QStringLiteral("ID")).SetValue(ID);
    q.ParamByName(QStringLiteral("Kind")).SetValue(Kind);
    q.Open();
    QList<int> ids;
    for (; !q.Eof(); q.Next()) {
        ids.append(q.Fields(0)->AsInteger());
    }
    return ids;
}

bool TProjectTree::findRequest(int ID, QString& Title, QString& Status) const
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :ID").arg(fld_Title, fld_STATUS, tblLog, fld_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(ID);
    q.Open();
    if (q.Eof()) {
        return false;
    }
    Title = q.Fields(0)->AsString();
    Status = q.Fields(1)->AsString();
    return true;
}

void TProjectTree::AddNode(int ID, int Level)
{
    QString title;
    QString status;
    findRequest(ID, title, status);
    // Level 2, request 12, a three-blank gap and the title Printer give "  12   Printer". LineID
    // relies on a blank after the number.
    lines_.append(QString(Level, QLatin1Char(' ')) + QString::number(ID) + gap_ + title);
    statuses_.append(status);
}

void TProjectTree::BuildTree(int ID, QStringList* Strings, const QString& Gap, bool IsTop, QList<int>* IDList)
{
    currentID_ = ID;
    gap_ = Gap;
    lines_.clear();
    statuses_.clear();
    // With 0 here, DeleteTarget treats no line as a peer until AddPeers has run.
    peersIndex_ = 0;
    visited_.clear();
    if (IsTop) {
        topID_ = ID;
    } else {
        QStringList chain;
        QString error;
        topID_ = FindTopFor(ID, chain, error);
    }
    selectedIndex_ = 2;
    lines_.append(QStringLiteral("Tree"));
    statuses_.append(QString());
    if (IDList != nullptr) {
        IDList->clear();
        IDList->append(topID_);
    }
    QString title;
    QString status;
    if (topID_ != -1 && findRequest(topID_, title, status)) {
        visited_.append(topID_);
        AddNode(topID_, 1);
        AddChildren(topID_, 2, IDList);
    }
    if (Strings != nullptr) {
        *Strings = lines_;
    }
}

void TProjectTree::AddChildren(int ID, int Level, QList<int>* IDList)
{
    // The children are read before the walk goes down, so the walk needs no
    // position in the table; a request met twice means the rows loop.
    const QList<int> children = relatedIDs(ID, 2);
    for (int child : children) {
        // The list covers the whole walk, not just the current branch, so a request reached
        // through two parents raises the error as well as a loop. Without the test a loop would
        // recurse without end.
        if (visited_.contains(child)) {
            throw ELogicError(linksCorrupted(child));
        }
        visited_.append(child);
        QString title;
        QString status;
        if (findRequest(child, title, status)) {
            AddNode(child, Level);
            if (IDList != nullptr) {
                // Parents are met before their children, so prepending puts descendants first: top
                // 10 with children 12 and 18, and 15 below 12, gives 18, 15, 12, 10.
                IDList->prepend(child);
            }
            if (child == currentID_) {
                // The line was just appended, so the list's size is its number counted from 1.
                selectedIndex_ = int(lines_.size());
            }
        }
        AddChildren(child, Level + 1, IDList);
    }
}

void TProjectTree::AddPeers()
{
    lines_.append(QStringLiteral("Peers of ") + WorkRequestName(currentID_));
    statuses_.append(QString());
    peersIndex_ = int(lines_.size());
    bool any = false;
    for (int peer : relatedIDs(currentID_, 0)) {
        QString title;
        QString status;
        if (findRequest(peer, title, status)) {
            AddNode(peer, 1);
            any = true;
        }
    }
    if (!any) {
        lines_.append(QStringLiteral(" None"));
        statuses_.append(QString());
    }
}

void TProjectTree::Rebuild(int ID)
{
    BuildTree(ID, nullptr, QStringLiteral("   "), false, nullptr);
    AddPeers();
}

int TProjectTree::Level(int Index) const
{
    if (Index < 1 || Index > lines_.size()) {
        return 0;
    }
    const QString& line = lines_.at(Index - 1);
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' ')) {
        ++n;
    }
    return n;
}

bool TProjectTree::IsHeaderLine(int Index) const
{
    if (Index < 1 || Index > lines_.size()) {
        return true;
    }
    const QString text = lines_.at(Index - 1).trimmed();
    // The "Peers of" line is known by its position, as its text contains the request's name.
    return text == QLatin1String("Peers") || text == QLatin1String("Tree") || text == QLatin1String("None")
        || Index == peersIndex_;
}

QString TProjectTree::LineID(int Index) const
{
    if (Index < 1 || Index > lines_.size()) {
        return QString();
    }
    const QString text = lines_.at(Index - 1).trimmed();
    // "  12   Printer" gives "12". A header would give its first word, so callers test
    // IsHeaderLine first.
    return text.section(QLatin1Char(' '), 0, 0);
}

TProjectTree::TButtons TProjectTree::UpdateButtons(int Index, unsigned Rights) const
{
    TButtons b;
    const bool item = !IsHeaderLine(Index);
    b.Open = item;
    if ((Rights & TQuorPermission::EditRecords) != 0) {
        b.Delete = item && Index > 2;
        b.Add = item && topID_ != 0;
    }
    return b;
}

bool TProjectTree::DeleteTarget(int Index, QString& ID, QString& OtherID, int& Kind) const
{
    if (IsHeaderLine(Index) || Index <= 2) {
        return false;
    }
    // Peers are tested first: their lines have level 1 and belong to the current request, not to a
    // line above.
    if (peersIndex_ > 0 && Index > peersIndex_) {
        ID = QString::number(currentID_);
        OtherID = LineID(Index);
        Kind = 0;
        return true;
    }
    // The parent line is the nearest line above with a smaller level.
    const int level = Level(Index);
    for (int i = Index - 1; i >= 2; --i) {
        if (Level(i) < level) {
            ID = LineID(Index);
            OtherID = LineID(i);
            Kind = 1;
            return true;
        }
    }
    return false;
}
