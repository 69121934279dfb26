#pragma once
// The Related page's rows: one per relationship row of the request, the
// other request's ID and title (blank when that request is gone) and the
// relation's text. Plain functions over LogRel and Log.

#include <QList>
#include <QString>

struct TRelatedRow {
    QString ID; // empty when the other request is not found
    QString Title;
    QString Relation; // RelationText
};

// 0 "Peer", 1 "Parent", 2 "Child", 3 "Dependant"; any other code "".
QString RelationText(int Code);
// "Peer" 0, "Parent" 1, "Child" 2, any other text -1.
int RelationCode(const QString& Text);
// The request's relationship rows in key order (relation, other ID).
QList<TRelatedRow> LoadRelatedRows(int RequestID);
// The relate dialog for the stored request ID (its stored title); refuses
// with "Cannot Relate the Work Request" when it is not stored. True when
// a pair was added.
bool AddRelationTo(int RequestID);
