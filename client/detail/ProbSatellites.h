#pragma once
// The Related and Attachments pages of the detail window: fills the
// related grid and the attachment list, and runs their commands (go to,
// add and delete a relationship; attach, open and delete a file; a file
// dropped on the window). The rules are in RelatedList and
// TAttachmentStore; this wires them to the window's controls.

#include <QObject>
#include <QString>

class TProbForm;

class TProbSatellites : public QObject {
    Q_OBJECT
public:
    // Connects the pages' controls of Form and takes its dropped files.
    explicit TProbSatellites(TProbForm& Form);
    ~TProbSatellites() override;

    // The shown request's ID; 0 while one is being created.
    int RequestID() const;

    // Fills the related grid, its buttons and the page caption.
    void LoadRelated();
    int RelatedCount() const { return relatedCount_; }
    void GotoRelated();
    void AddRelButtonClick();
    void DeleteRelationClick();

    // Counts the attachments and fills the list (LoadAttachmentList).
    void RefreshAttachments();
    void LoadAttachmentList(bool Enabled);
    void OleOpenClick();
    void OleDeleteClick();
    void AddAttachmentClick();
    // The file dropped on the window (the first of several): refused while
    // the request is being created, else the attach dialog offers a copy.
    void DropFile(const QString& Path);
    // The attachment number of the selected (else the current) list item;
    // 0 (after a beep) when there is none.
    int ChosenAttachment() const;

    // After a move to another request: both pages, and the project tree
    // follows.
    void RecordShown();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The request into edit state when it is browsed (relationship and
    // attachment changes stamp the request when it is saved).
    void ensureEditing();
    void relationsChanged();
    void addAttachment(const QString& Path, bool Link);

    TProbForm& form_;
    int relatedCount_ = 0;
    int shownID_ = -1;
};
