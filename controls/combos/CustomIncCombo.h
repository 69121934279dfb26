#pragma once
// The base of every combo of the program: a one-line edit with a combo
// button at its right edge, a drop-down below (or above) it, and completion
// of what the user types from the entries a descendant knows. This class
// holds no entries: FindBestMatch and the drop-down come from descendants,
// so a plain TCustomIncCombo completes nothing.
//
// The combo also serves as an editor floating over a grid cell (see
// GridSource.h); whenever it sits on an item view several rules change.

#include <QLineEdit>
#include <functional>

class QAbstractItemView;
class TDropDownOptions;

enum TAutoDropDown { adNever, adFocused, adChanged };
enum TComboStyle { csIncSearch, csIncSearchEdit };
enum TShowComboButton { scNever, scAlways, scFocused };
enum TDropDownState { ddTyped = 0, ddFocused = 1, ddRequested = 2 };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Whether S and M start alike. Length receives how many leading characters
// they share (compared through ASCII upper case unless CaseSensitive). True
// when that count is above 0 and equals S's length, and with Whole also
// M's length. An empty S never matches.
bool MatchPrefix(const QString& S, const QString& M, int& Length, bool Whole, bool CaseSensitive);

class TCustomIncCombo : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int CharCase READ charCaseNumber WRITE setCharCaseNumber)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    using TDropDownEvent = std::function<void(TCustomIncCombo* Sender, TDropDownState State)>;
    using TNotifyEvent = std::function<void(TCustomIncCombo* Sender)>;

    explicit TCustomIncCombo(QWidget* parent = nullptr);
    ~TCustomIncCombo() override;

    TAutoDropDown AutoDropDown() const { return autoDropDown_; }
    void SetAutoDropDown(TAutoDropDown v) { autoDropDown_ = v; }
    Qt::CursorShape ButtonCursor() const { return buttonCursor_; }
    void SetButtonCursor(Qt::CursorShape v) { buttonCursor_ = v; }
    bool CanBeBlank() const { return canBeBlank_; }
    void SetCanBeBlank(bool v) { canBeBlank_ = v; }
    // The control refuses changes itself; the edit is never put into Qt's
    // read-only mode, so it still shows a caret and can be copied from.
    // Read-only, it shows no button and its list never opens.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    TShowComboButton ShowComboButton() const { return showComboButton_; }
    void SetShowComboButton(TShowComboButton v);
    TComboStyle Style() const { return style_; }
    void SetStyle(TComboStyle v) { style_ = v; }
    // Disabled and read-only states painted in button-face colours.
    bool showDisabled() const { return showDisabled_; }
    void SetshowDisabled(bool v);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase v) { charCase_ = v; }
    // The text case as a number (0 normal, 1 upper, 2 lower), for code that
    // reaches controls through their properties (the field rules).
    int charCaseNumber() const { return int(charCase_); }
    void setCharCaseNumber(int v) { charCase_ = v >= ecNormal && v <= ecLowerCase ? TEditCharCase(v) : ecNormal; }
    // 0 = no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    // Background and text colour of the edit (the button-face colours of
    // showDisabled and a grid's highlight override them while they apply).
    QColor Color() const { return color_; }
    void SetColor(const QColor& c);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& c);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool v);
    // Tool tips of the control; both are switched off while the drop-down is open.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) { parentShowHint_ = v; }

    // Fired before a hidden drop-down is shown, and before a visible one is hidden.
    TDropDownEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    // Fired only through DoChange: by completion, a chosen entry, or a text
    // change not made by the search itself.
    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Opens the drop-down (creating it when needed); State says why.
    virtual void DropDown(TDropDownState State);
    // Closes a visible drop-down.
    virtual void CloseUp();
    // Esc on the open drop-down: closes it and puts back the text the list's
    // walking changed since it opened (what was typed meanwhile stays).
    void CancelDropDown();
    // Puts back the text the control had when it received the focus.
    virtual void RestoreText();
    // Matches the current text against the entries again (FromValue: the
    // text came from the value, so the match must be exact).
    virtual void SyncText(bool FromValue);
    // Remembers the state on entry: the text to restore, nothing typed yet.
    virtual void SaveText();

    // The drop-down window; null when there is none.
    virtual QWidget* GetDropDownControl() const { return nullptr; }
    virtual TDropDownOptions* GetDropDownOptions() const { return nullptr; }
    virtual bool CanDropDown() const { return GetDropDownControl() != nullptr; }
    // Whether typing may change the text: not ReadOnly, and on a grid the
    // grid allows editing.
    virtual bool EditCanModify() const;
    // The width a default-width drop-down takes.
    virtual int GetDropDownWidth() const;
    bool DroppedDown() const;
    // The combo button is drawn: always, or with scFocused while focused.
    bool ButtonVisible() const;
    QRect ButtonRect() const;
    // The text a copy of the control shows for a stored Value, as when it
    // is painted into another row of a grid: the value's text here.
    virtual QString PaintCopyText(const QVariant& Value) const { return Value.toString(); }
    // The item view the control floats over, or null.
    QAbstractItemView* ParentGrid() const;

    // State of the search, readable by descendants and tests.
    QString SearchText;
    QString MatchText;
    bool Matched = true;
    QString SavedText;
    bool RematchEnabled = true;
    int Rows = 0;
    int ButtonWidth = 0;
    bool ButtonPressed = false;
    bool Tracking = false;

protected:
    virtual void SetEditRect();
    virtual void FindBestMatch(bool Exact);
    virtual bool CompleteText();
    virtual void GetDisplayText(bool PaintCopy, QString& Text) const;
    virtual void DoChange();
    virtual void NewItem() {}
    virtual void PaintButton(QPainter& Painter);
    virtual void CreateDropDown() {}
    virtual void ShowDropDown(TDropDownState State);
    virtual void HideDropDown();
    virtual void StopButtonTracking();
    virtual bool TrackButton(int X, int Y);
    virtual void SetGridColors();
    virtual void SetColors();
    // Key-down step, before the character is looked at. True: the key is
    // suppressed (the edit must not act on it).
    virtual bool KeyDown(QKeyEvent* Event);

    void Rematch(bool FromValue);
    // Sets the text without matching it again.
    void setTextQuietly(const QString& Text);
    int selStart() const;

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

    // Colours SetColors and SetGridColors chose for the next paint.
    QColor brushColor_;
    QColor textColor_;

private:
    enum class StepResult { Consumed, ToEdit };
    StepResult searchStep(QKeyEvent* e, bool backspace);
    void handleKey(QKeyEvent* e);
    void nativeChanged();
    void applyColors();
    void forwardToDropDown(QMouseEvent* e);

    TAutoDropDown autoDropDown_ = adNever;
    Qt::CursorShape buttonCursor_ = Qt::ArrowCursor;
    bool canBeBlank_ = false;
    bool readOnly_ = false;
    TShowComboButton showComboButton_ = scAlways;
    TComboStyle style_ = csIncSearch;
    bool showDisabled_ = false;
    bool autoSelect_ = true;
    TEditCharCase charCase_ = ecNormal;
    int maxLength_ = 0;
    QColor color_;
    QColor fontColor_;
    bool ctl3D_ = true;
    bool showHint_ = true;
    bool parentShowHint_ = true;
    bool savedShowHint_ = true;
    bool savedParentShowHint_ = true;
    bool focusedByClick_ = false;
    bool forwarding_ = false;
    // The text when the drop-down opened, after typing while it is open.
    QString dropText_;
};

// Holds RematchEnabled off for a scope and puts back its earlier value,
// also when the scope ends by an exception.
class TRematchBlocker {
public:
    explicit TRematchBlocker(TCustomIncCombo& c) : c_(c), was_(c.RematchEnabled) { c_.RematchEnabled = false; }
    ~TRematchBlocker() { c_.RematchEnabled = was_; }
    TRematchBlocker(const TRematchBlocker&) = delete;
    TRematchBlocker& operator=(const TRematchBlocker&) = delete;

private:
    TCustomIncCombo& c_;
    bool was_;
};
