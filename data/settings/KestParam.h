#pragma once
// Walks a program's command line: known switches and plain arguments go to
// the onMatch handler, which may take the following argument as a switch's
// value with NextParam. Unknown switches are reported in a message box.

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

class TKestParam;
using KestMatchEvent = std::function<void(TKestParam& Sender, bool& Continue)>;

class TKestParam {
public:
    TKestParam();

    // The known switches, kept in their normalised form.
    const QStringList& Items() const { return items_; }
    void SetItems(const QStringList& items);

    QChar ParameterChar() const { return parameterChar_; }
    void SetParameterChar(QChar c) { parameterChar_ = c; }

    QString BadMessage() const { return badMessage_; }
    void SetBadMessage(const QString& text) { badMessage_ = text; }

    bool haltOnBadParameter() const { return haltOnBadParameter_; }
    void SethaltOnBadParameter(bool halt) { haltOnBadParameter_ = halt; }

    // The command line, program name first; defaults to the running program's.
    void SetArguments(const QStringList& arguments) { arguments_ = arguments; }

    KestMatchEvent onMatch;

    // Index of the argument being handled (1 = first argument).
    int ParamIndex() const { return paramIndex_; }
    // Index of the next argument to read.
    int NextIndex() const { return nextIndex_; }
    // Position of the current argument in Items; -1 for a plain argument.
    int MatchIndex() const { return matchIndex_; }

    // The normalised form: lower case with the first character after the
    // switch character (or the first character) in upper case.
    QString PrettyParam(const QString& Param) const;
    // The argument at ParamIndex as typed.
    QString CurrentParam() const;
    // Walks the command line; false when the handler stopped or there is none.
    [[nodiscard]] bool Parse();
    // Takes the next argument as the current switch's value; false (and
    // Value := Default, a box when MissingMessage is set, halt when asked)
    // when none follows.
    bool NextParam(QString& Value, const QString& Default, bool HaltIfMissing, const QString& MissingMessage);

private:
    int argumentCount() const { return static_cast<int>(arguments_.size()) - 1; }
    bool isPlainArgument(const QString& arg) const;

    QStringList items_;
    QChar parameterChar_ = u'/';
    QString badMessage_;
    bool haltOnBadParameter_ = false;
    QStringList arguments_;
    int paramIndex_ = 0;
    int nextIndex_ = 1;
    int matchIndex_ = -1;
};
