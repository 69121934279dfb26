/*
 * Turns the argument list into handler calls by moving one cursor, nextIndex_, which Parse and
 * NextParam share. Parse steps past an argument before calling onMatch, so a NextParam call inside
 * the handler takes the following one and the loop resumes after it. Switches match in any letter
 * case because both sides pass through PrettyParam.
 */
#include "KestParam.h"

#include "data/services/MsgBox.h"
#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QFileInfo>

TKestParam::TKestParam()
{
    if (QCoreApplication::instance()) {
        arguments_ = QCoreApplication::arguments();
    }
}

void TKestParam::SetItems(const QStringList& items)
{
    items_.clear();
    for (const QString& item : items) {
        // Normalising uses the current switch character, so set that first: "-auto" stored under
        // '/' stays "-auto", while a later lookup under '-' asks for "-Auto".
        items_.append(PrettyParam(item));
    }
}

QString TKestParam::PrettyParam(const QString& Param) const
{
    QString result = Param.toLower();
    const qsizetype at = result.startsWith(parameterChar_) ? 1 : 0;
    // A lone "/" has no character to raise; "/AUTO" becomes "/Auto".
    if (at < result.size()) {
        result[at] = result[at].toUpper();
    }
    return result;
}

QString TKestParam::CurrentParam() const
{
    return paramIndex_ >= 0 && paramIndex_ < arguments_.size() ? arguments_[paramIndex_] : QString();
}

// On Linux the switch character also starts every absolute path. A path that
// exists, or that has a second "/", is an argument, not an unknown switch.
bool TKestParam::isPlainArgument(const QString& arg) const
{
    if (!arg.startsWith(parameterChar_)) {
        return true;
    }
    if (parameterChar_ != u'/') {
        return false;
    }
    return arg.indexOf(u'/', 1) > 0 || QFileInfo::exists(arg);
}

bool TKestParam::Parse()
{
    if (!onMatch) {
        ShowMsgBox(QStringLiteral("Missing Property"), QStringLiteral("You must specify an onMatch event to parse."), mtError, 0, mbOK);
        return false;
    }
    bool Continue = true;
    nextIndex_ = 1;
    while (nextIndex_ <= argumentCount()) {
        const QString arg = arguments_[nextIndex_];
        // Known switches are looked up first, so one wins over an existing path of the same name.
        matchIndex_ = static_cast<int>(items_.indexOf(PrettyParam(arg)));
        if (matchIndex_ >= 0 || isPlainArgument(arg)) {
            paramIndex_ = nextIndex_;
            ++nextIndex_;
            onMatch(*this, Continue);
            if (!Continue) {
                break;
            }
        } else {
            ShowMsgBox(QStringLiteral("Invalid Argument"), badMessage_ + arg, mtError, 0, mbOK);
            ++nextIndex_;
            // Without halting, the unknown switch is skipped and the result stays true.
            if (haltOnBadParameter_) {
                kest::halt(1);
            }
        }
    }
    return Continue;
}

bool TKestParam::NextParam(QString& Value, const QString& Default, bool HaltIfMissing, const QString& MissingMessage)
{
    if (nextIndex_ > argumentCount()) {
        Value = Default;
        if (!MissingMessage.isEmpty()) {
            ShowMsgBox(QStringLiteral("Required Argument Missing"), MissingMessage + PrettyParam(CurrentParam()), mtError, 0, mbOK);
        }
        if (HaltIfMissing) {
            kest::halt(1);
        }
        return false;
    }
    // The value is taken unchecked, even when it is itself a known switch.
    Value = arguments_[nextIndex_];
    ++nextIndex_;
    paramIndex_ = nextIndex_;
    return true;
}
