#pragma once
// The lines of the project tree: the whole parent/child tree that holds a
// work request, from its top ancestor down, then the request's peers. A
// plain class over the relationship table; the tree window shows its lines
// and asks it which commands apply to a line. Lines are numbered from 1.

#include <QList>
#include <QString>
#include <QStringList>

class TProjectTree {
public:
    // Which commands a line allows.
    struct TButtons {
        bool Open = false;
        bool Add = false;
        bool Delete = false;
    };

    // The tree part for ID: "Tree", then (when the top ancestor is a work
    // request) the top node and every descendant, depth first, each line
    // indentation (one blank per level) + ID + Gap + title. With IsTop the
    // tree starts at ID itself. IDList, when given, receives every
    // descendant (each new one at the front) followed by the top ID;
    // Strings, when given, receives the lines. ELogicError "Links are
    // corrupted..." when a parent chain or a child walk meets a request again.
    void BuildTree(int ID, QStringList* Strings, const QString& Gap, bool IsTop, QList<int>* IDList);
    // Appends "Peers of <name>" and the peers of the request built for, or "None".
    void AddPeers();
    // BuildTree (three-blank gap, not IsTop) and AddPeers.
    void Rebuild(int ID);
    // The top ancestor of ID; IDList receives the chain top first. -1 with
    // Error when a request on the way has more than one parent.
    static int FindTopFor(int ID, QStringList& IDList, QString& Error);

    int CurrentID() const { return currentID_; }
    int TopID() const { return topID_; }
    const QStringList& Lines() const { return lines_; }
    // One status per line (empty for header lines).
    const QStringList& Statuses() const { return statuses_; }
    // The level of a line: its leading blanks.
    int Level(int Index) const;
    // The line to select (1-based) and the line of the "Peers of" header.
    int SelectedIndex() const { return selectedIndex_; }
    int PeersIndex() const { return peersIndex_; }

    // Whether the line is a header: "Tree", "Peers", "None" or "Peers of".
    bool IsHeaderLine(int Index) const;
    // The line's request ID: its text up to the first blank after the indentation.
    QString LineID(int Index) const;
    // Open on any request line; with the Edit Records right Add on a request
    // line of a saved request and Delete on a request line below the top node.
    TButtons UpdateButtons(int Index, unsigned Rights) const;
    // The relationship Delete removes for the line: a tree line's own parent
    // relationship (ID := the line's request, OtherID := its parent line's,
    // Kind 1); a peer line's peer relationship with the request built for
    // (Kind 0). False when the line has none.
    bool DeleteTarget(int Index, QString& ID, QString& OtherID, int& Kind) const;

    // "Work Request " + ID, or "New Work Request" for 0.
    static QString WorkRequestName(int ID);

private:
    void AddChildren(int ID, int Level, QList<int>* IDList);
    void AddNode(int ID, int Level);
    // The title and status of a request; false when it is not in the table.
    bool findRequest(int ID, QString& Title, QString& Status) const;
    QList<int> relatedIDs(int ID, int Kind) const;

    int currentID_ = 0;
    int topID_ = 0;
    QString gap_ = QStringLiteral("   ");
    QStringList lines_;
    QStringList statuses_;
    int selectedIndex_ = 2;
    int peersIndex_ = 0;
    QList<int> visited_;
};
