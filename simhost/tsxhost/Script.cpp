/*
 * Turns a script's text into a list of steps, one per line, without carrying any of them out.
 * ParseLine strips the comment and then either splits an "expect" line as raw text or breaks the
 * line into tokens, which the parser found in the Keywords table consumes through a TReader. The
 * helpers report an error by throwing TParseFailure, which ParseScript catches and pairs with the
 * line number. ParseAddress and ParseReportPath return false with a message instead, and their
 * callers in here turn that into the same exception.
 */
#include "Script.h"

#include <QKeySequence>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <optional>

namespace {

constexpr int MaxMilliseconds = 600000; // ten minutes: any longer wait is a mistake
constexpr int MaxNotches = 100;
// Also the upper limit for column, row, item, tab and panel indexes.
constexpr int MaxCoordinate = 100000;
constexpr int DefaultTimerTimeout = 5000;

// Thrown by Fail and caught in ParseScript, so it does not reach that function's callers.
struct TParseFailure {
    QString Message;
};

// Being noreturn, it lets a function such as ParseLine end in Fail without returning a value.
[[noreturn]] void Fail(const QString& message)
{
    throw TParseFailure{message};
}

// Quoted tells a text from a word or number: item 3 is an index, item "3" is a text, and a quoted
// "to" is no keyword.
struct TToken {
    QString Text;
    bool Quoted = false;
};

// The line without its comment: from the first '#' outside double quotes.
QString WithoutComment(const QString& line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Inside quotes a backslash hides the next character, so \" does not end the text. Outside
        // quotes a '#' starts a comment even within a word: report a#b is read as report a.
        if (quoted && c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == '#' && !quoted)
            return line.left(i);
    }
    return line;
}

// Splits at blanks, with quoted text kept whole: type Name "a \"b\"" gives type, Name and the
// quoted token a "b".
std::vector<TToken> Tokens(const QString& line)
{
    std::vector<TToken> tokens;
    qsizetype i = 0;
    while (true) {
        while (i < line.size() && line[i].isSpace())
            ++i;
        if (i == line.size())
            return tokens;
        TToken token;
        // A bare token runs to the next blank, and a quote in its middle is an ordinary character.
        if (line[i] != '"') {
            while (i < line.size() && !line[i].isSpace())
                token.Text += line[i++];
            tokens.push_back(token);
            continue;
        }
        token.Quoted = true;
        for (++i;; ++i) {
            if (i == line.size())
                Fail("unterminated quoted text");
            if (line[i] == '"')
                break;
            // The backslash is dropped and the next character taken as it stands, so \" gives a
            // quote and \n gives the letter n.
            if (line[i] == '\\') {
                if (++i == line.size())
                    Fail("unterminated quoted text");
            }
            token.Text += line[i];
        }
        ++i;
        // Otherwise "a"b would silently become two tokens.
        if (i < line.size() && !line[i].isSpace())
            Fail("a blank must follow quoted text");
        tokens.push_back(token);
    }
}

// A forward cursor over one line's tokens. The Take functions consume or fail, while TakeWord and
// NextIsQuoted let a parser test for optional parts without losing a token.
class TReader {
public:
    explicit TReader(std::vector<TToken> tokens) : Tokens_(std::move(tokens)) {}

    bool AtEnd() const { return Next_ == Tokens_.size(); }
    const TToken* Peek() const { return AtEnd() ? nullptr : &Tokens_[Next_]; }
    TToken Take(const char* what)
    {
        if (AtEnd())
            Fail(QString("missing %1").arg(what));
        return Tokens_[Next_++];
    }
    // Takes the next token when it is the bare word.
    bool TakeWord(const char* word)
    {
        // Nothing is consumed on a mismatch, so callers can try one word after another.
        const TToken* t = Peek();
        if (!t || t->Quoted || t->Text != QLatin1String(word))
            return false;
        ++Next_;
        return true;
    }
    bool NextIsQuoted() const { return Peek() && Peek()->Quoted; }
    int Int(const char* what, int low, int high)
    {
        const TToken t = Take(what);
        bool ok = false;
        const int value = t.Text.toInt(&ok);
        if (t.Quoted || !ok || value < low || value > high)
            Fail(QString("%1 must be a whole number from %2 to %3, not '%4'")
                     .arg(what)
                     .arg(low)
                     .arg(high)
                     .arg(t.Text));
        return value;
    }
    // Accepts quoted text as well, which an address needs when a property value contains a blank.
    TAddress Address(const char* what)
    {
        TAddress address;
        QString error;
        if (!ParseAddress(Take(what).Text, address, &error))
            Fail(error);
        return address;
    }
    // Called after each step's parser, so leftovers such as the 200 in wait 100 200 are an error
    // and are not ignored.
    void ExpectEnd() const
    {
        if (!AtEnd())
            Fail(QString("unexpected '%1'").arg(Tokens_[Next_].Text));
    }

private:
    std::vector<TToken> Tokens_;
    std::size_t Next_ = 0;
};

// An item or tab by index or, quoted, by its text.
void IndexOrText(TReader& r, TPart& part, const char* what)
{
    if (r.NextIsQuoted())
        part.Text = r.Take(what).Text;
    else
        part.A = r.Int(what, 0, MaxCoordinate);
}

// Reads the optional place within a target. When no part word follows, nothing is consumed and the
// part keeps its default.
TPart Part(TReader& r)
{
    TPart part;
    if (r.TakeWord("cell")) {
        part.Kind = TPart::TKind::Cell;
        part.A = r.Int("column", 0, MaxCoordinate);
        part.B = r.Int("row", 0, MaxCoordinate);
    } else if (r.TakeWord("item")) {
        part.Kind = TPart::TKind::Item;
        IndexOrText(r, part, "item");
    } else if (r.TakeWord("tab")) {
        part.Kind = TPart::TKind::Tab;
        IndexOrText(r, part, "tab");
    } else if (r.TakeWord("panel")) {
        part.Kind = TPart::TKind::Panel;
        part.A = r.Int("panel", 0, MaxCoordinate);
    } else if (r.TakeWord("at")) {
        part.Kind = TPart::TKind::Point;
        part.A = r.Int("x", 0, MaxCoordinate);
        part.B = r.Int("y", 0, MaxCoordinate);
    } else if (r.TakeWord("node")) {
        part.Kind = TPart::TKind::Node;
        // Takes quoted texts up to the first bare token: node "Room" "Floor" right gives a path of
        // two, and right is left for PointerOptions.
        while (r.NextIsQuoted())
            part.Path << r.Take("node text").Text;
        if (part.Path.isEmpty())
            Fail("node needs its texts from the root, each in quotes");
    }
    return part;
}

const std::pair<const char*, Qt::MouseButton> ButtonWords[] = {
    {"left", Qt::LeftButton}, {"right", Qt::RightButton}, {"middle", Qt::MiddleButton}};
const std::pair<const char*, Qt::KeyboardModifier> ModifierWords[] = {
    {"shift", Qt::ShiftModifier}, {"ctrl", Qt::ControlModifier}, {"alt", Qt::AltModifier}};

// Button and modifier words, in any order, until none follows.
void PointerOptions(TReader& r, TStep& step, bool buttons)
{
    // Repeats until a whole pass takes nothing, which allows any order: for ctrl left shift the
    // first pass takes ctrl, the second left and shift, the third none. Modifiers add up, while
    // the last button named wins.
    for (bool more = true; more;) {
        more = false;
        for (const auto& [word, button] : ButtonWords)
            if (buttons && r.TakeWord(word)) {
                step.Button = button;
                more = true;
            }
        for (const auto& [word, modifier] : ModifierWords)
            if (r.TakeWord(word)) {
                step.Modifiers |= modifier;
                more = true;
            }
    }
}

void ParseOpen(TReader& r, TStep& s)
{
    // Without a number the first module is meant; numbers count from 1.
    s.Number = r.AtEnd() ? 1 : r.Int("module number", 1, 1000);
}

void ParsePointer(TReader& r, TStep& s)
{
    s.Target = r.Address("target");
    s.Part = Part(r);
    PointerOptions(r, s, true);
}

void ParseCheck(TReader& r, TStep& s)
{
    s.Target = r.Address("target");
    s.Text = r.Take("row caption").Text;
}

void ParseDrag(TReader& r, TStep& s)
{
    s.Target = r.Address("source");
    s.Part = Part(r);
    if (!r.TakeWord("to"))
        Fail("drag needs 'to' and a target");
    s.Target2 = r.Address("target");
    s.Part2 = Part(r);
    // The hold time has to come before button and modifier words; after them it is left over and
    // rejected.
    if (r.TakeWord("hold"))
        s.Number = r.Int("hold", 0, MaxMilliseconds);
    PointerOptions(r, s, true);
}

void ParseKey(TReader& r, TStep& s)
{
    s.Target = r.Address("target");
    s.Text = r.Take("key").Text;
    // Portable key names do not depend on the user's language, so a script reads the same
    // everywhere.
    const QKeySequence sequence = QKeySequence::fromString(s.Text, QKeySequence::PortableText);
    // The count is tested first because an empty sequence has no element 0. A chord of several
    // keys, such as "Ctrl+K, Ctrl+C", is refused; "Ctrl+S" is stored as the key S plus the control
    // modifier.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || sequence[0].key() == 0)
        Fail(QString("'%1' is not a key").arg(s.Text));
    s.Number = sequence[0].key();
    s.Modifiers = sequence[0].keyboardModifiers();
}

void ParseType(TReader& r, TStep& s)
{
    s.Target = r.Address("target");
    s.Text = r.Take("text").Text;
}

void ParseWheel(TReader& r, TStep& s)
{
    s.Target = r.Address("target");
    s.Part = Part(r);
    int direction = 0;
    if (r.TakeWord("up"))
        direction = 1;
    else if (r.TakeWord("down"))
        direction = -1;
    else
        Fail("wheel needs 'up' or 'down'");
    // The count is optional, so it is read only when a bare token starts with a digit: down 3 ctrl
    // gives -3, down ctrl gives -1. Quoted is tested before front() because a quoted text may be
    // empty, which a bare token cannot be.
    const bool count = r.Peek() && !r.Peek()->Quoted && r.Peek()->Text.front().isDigit();
    s.Number = direction * (count ? r.Int("notches", 1, MaxNotches) : 1);
    PointerOptions(r, s, false);
}

void ParseWait(TReader& r, TStep& s)
{
    s.Number = r.Int("milliseconds", 0, MaxMilliseconds);
}

void ParseWaitTimer(TReader& r, TStep& s)
{
    s.Target = r.Address("timer");
    // The time-out is in milliseconds, five seconds when left out.
    s.Number = r.AtEnd() ? DefaultTimerTimeout : r.Int("time-out", 0, MaxMilliseconds);
}

void ParseReport(TReader& r, TStep& s)
{
    s.Text = r.Take("file").Text;
}

void ParseSnapshot(TReader& r, TStep& s)
{
    s.Target = r.Address("target");
    s.Text = r.Take("file").Text;
}

void ParseClose(TReader& r, TStep& s)
{
    s.Target = r.Address("target");
}

void ParseHost(TReader& r, TStep& s)
{
    // Replaces the kind taken from the keyword table, which has a single entry for both host
    // steps.
    if (r.TakeWord("select"))
        s.Kind = TStepKind::HostSelect;
    else if (r.TakeWord("activate-material"))
        s.Kind = TStepKind::HostActivate;
    else
        Fail("host needs 'select' or 'activate-material'");
    // The remaining tokens are all names, bare or quoted; select accepts several of them,
    // activate-material one.
    while (!r.AtEnd())
        s.Texts << r.Take("name").Text;
    if (s.Texts.isEmpty())
        Fail("host step needs a name");
    if (s.Kind == TStepKind::HostActivate && s.Texts.size() > 1)
        Fail("activate-material takes one material name");
}

struct TKeyword {
    const char* Word;
    TStepKind Kind;
    void (*Parse)(TReader&, TStep&);
};

// Steps of the same shape share a parser and differ in their kind. The expect steps are absent
// because ParseLine handles them before the line is split into tokens.
const TKeyword Keywords[] = {
    {"open", TStepKind::Open, ParseOpen},
    {"click", TStepKind::Click, ParsePointer},
    {"dblclick", TStepKind::DblClick, ParsePointer},
    {"check", TStepKind::Check, ParseCheck},
    {"uncheck", TStepKind::Uncheck, ParseCheck},
    {"drag", TStepKind::Drag, ParseDrag},
    {"key", TStepKind::Key, ParseKey},
    {"type", TStepKind::Type, ParseType},
    {"wheel", TStepKind::Wheel, ParseWheel},
    {"wait", TStepKind::Wait, ParseWait},
    {"wait-timer", TStepKind::WaitTimer, ParseWaitTimer},
    {"report", TStepKind::Report, ParseReport},
    {"snapshot", TStepKind::Snapshot, ParseSnapshot},
    {"close", TStepKind::Close, ParseClose},
    {"host", TStepKind::HostSelect, ParseHost},
};

// The blanks around contains belong to the match, so a key that merely includes that word does not
// split the line.
const std::pair<const char*, TCompare> Comparisons[] = {
    {"==", TCompare::Equal}, {"!=", TCompare::NotEqual}, {" contains ", TCompare::Contains}};

// "expect PATH == JSON": the path and the value are split at the first comparison outside
// quotes.
void ParseExpect(const QString& rest, TStep& s)
{
    bool quoted = false;
    qsizetype at = -1;
    qsizetype length = 0;
    // Scans for the first comparison outside quotes. For the rest ' Items[0] == "Oak"' it stops at
    // position 10 with length 2, giving the path Items[0] and the value "Oak"; a == within a
    // quoted key is passed over.
    for (qsizetype i = 0; i < rest.size() && at < 0; ++i) {
        if (quoted && rest[i] == '\\')
            ++i;
        else if (rest[i] == '"')
            quoted = !quoted;
        for (const auto& [text, compare] : Comparisons)
            if (!quoted && at < 0 && QStringView(rest).mid(i).startsWith(QLatin1String(text))) {
                at = i;
                length = static_cast<qsizetype>(std::strlen(text));
                s.Compare = compare;
            }
    }
    if (at < 0)
        Fail("expect needs a path, ==, != or contains, and a value");
    s.Texts = {rest.left(at).trimmed()};
    std::vector<TReportPathElement> path;
    QString error;
    // The parsed path is discarded: this call exists to report a bad path with its line number,
    // and the step keeps the text.
    if (!ParseReportPath(s.Texts.front(), path, &error))
        Fail(error);
    const std::string value = rest.mid(at + length).trimmed().toStdString();
    const nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
    if (parsed.is_discarded())
        Fail(QString("the expected value is not JSON: %1").arg(QString::fromStdString(value)));
    // Stored in compact form, so blanks in the script's JSON make no difference: { "a" : 1 }
    // becomes {"a":1}.
    s.Text = QString::fromStdString(parsed.dump());
}

// Gives no step for a blank or comment line; a faulty line leaves through Fail.
std::optional<TStep> ParseLine(const QString& raw, int line)
{
    const QString text = WithoutComment(raw).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    TStep step;
    step.Line = line;
    const QString word = text.section(QRegularExpression("\\s+"), 0, 0);
    // Handled on the raw text, because tokenising would strip the quotes and escapes that the JSON
    // value and quoted keys need.
    if (word == "expect" || word == "expect-final") {
        step.Kind = word == "expect" ? TStepKind::Expect : TStepKind::ExpectFinal;
        ParseExpect(text.mid(word.size()), step);
        return step;
    }
    TReader reader(Tokens(text));
    // Skips the step's own word, which is already known.
    reader.Take("step");
    for (const TKeyword& k : Keywords) {
        if (word != QLatin1String(k.Word))
            continue;
        // The kind is set before the parser runs, so ParseHost can still change it.
        step.Kind = k.Kind;
        k.Parse(reader, step);
        reader.ExpectEnd();
        return step;
    }
    Fail(QString("unknown step '%1'").arg(word));
}

} // namespace

QString TPart::Describe() const
{
    // A text, when there is one, takes precedence over the index and is shown in quotes.
    const auto indexOrText = [this](const char* what) {
        return QString("%1 %2").arg(what, Text.isEmpty() ? QString::number(A) : '"' + Text + '"');
    };
    switch (Kind) {
    case TKind::Centre:
        return "centre";
    case TKind::Point:
        return QString("point (%1, %2)").arg(A).arg(B);
    case TKind::Cell:
        return QString("cell (%1, %2)").arg(A).arg(B);
    case TKind::Item:
        return indexOrText("item");
    case TKind::Tab:
        return indexOrText("tab");
    case TKind::Panel:
        return QString("panel %1").arg(A);
    case TKind::Node:
        return "node \"" + Path.join("\" \"") + '"';
    }
    return {};
}

// Reads the address one character at a time as a small state machine. Dialog/Button{Text=OK}[2]
// gives two segments: Dialog, then Button with property Text, value OK and Nth 2. The output
// address is overwritten at the start, so after a failure it may hold some of the segments.
bool ParseAddress(const QString& text, TAddress& address, QString* error)
{
    address = TAddress{{}, text};
    TAddressSegment segment;
    enum { InName, InIndex, InProperty, AfterBracket } state = InName;
    QString field;
    const auto fail = [&](const QString& why) {
        *error = QString("bad control address '%1': %2").arg(text, why);
        return false;
    };
    const auto endSegment = [&]() {
        // With a bracket the name was already stored when the bracket opened; otherwise it is
        // still in field. An empty one is refused, which covers a leading, doubled or trailing '/'
        // and an empty address.
        if (state == InName)
            segment.Name = field;
        if (segment.Name.isEmpty())
            return false;
        address.Segments.push_back(segment);
        segment = {};
        field.clear();
        state = InName;
        return true;
    };
    for (const QChar c : text) {
        if (state == InProperty) { // anything but '}' belongs to the property's value
            if (c != '}') {
                field += c;
                continue;
            }
            // Splits at the first '=', so the value may contain more: {Text=a=b} has the value
            // a=b. The test rejects both a missing '=' (-1) and an empty property name (0).
            const qsizetype eq = field.indexOf('=');
            if (eq <= 0)
                return fail("{Property=Value} needs a property name and '='");
            segment.Property = field.left(eq);
            segment.Value = field.mid(eq + 1);
            field.clear();
            state = AfterBracket;
        } else if (state == InIndex) {
            if (c != ']') {
                field += c;
                continue;
            }
            bool ok = false;
            segment.Nth = field.toInt(&ok);
            // Nth 0 means that no index was given, so [0] must not be accepted.
            if (!ok || segment.Nth < 1)
                return fail("[n] counts from 1");
            field.clear();
            state = AfterBracket;
        } else if (c == '/') {
            if (!endSegment())
                return fail("an empty name");
        } else if ((c == '[' || c == '{') && state == InName) {
            segment.Name = field;
            field.clear();
            state = c == '[' ? InIndex : InProperty;
        } else if (c == '[' && state == AfterBracket && segment.Nth == 0) {
            state = InIndex; // Name{Property=Value}[n]: the n-th of those
        } else if (state == AfterBracket || c == ']' || c == '}' || c.isSpace()) {
            // After a bracket just '/', the end or, following a property, one index may come;
            // Name[2]{Text=x} and a second index end here.
            return fail(QString("unexpected '%1'").arg(c));
        } else {
            field += c;
        }
    }
    // The text ended inside a bracket, so the segment is incomplete.
    if (state == InIndex || state == InProperty)
        return fail("unclosed bracket");
    if (!endSegment())
        return fail("an empty name");
    return true;
}

// Stops at the first faulty line. The steps before it stay in the list, so the caller has to check
// the result before using them.
bool ParseScript(const QString& text, std::vector<TStep>& steps, TScriptError* error)
{
    steps.clear();
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines count from 1, for error messages and for the line number kept in each step.
        const int line = static_cast<int>(i + 1);
        try {
            if (std::optional<TStep> step = ParseLine(lines[i], line))
                steps.push_back(std::move(*step));
        } catch (const TParseFailure& failure) {
            *error = {line, failure.Message};
            return false;
        }
    }
    return true;
}

// Splits a path into keys and indexes; a key element carries index -1, an index element an empty
// key. Items[0]["a.b"].Text becomes Items, 0, a.b and Text.
bool ParseReportPath(const QString& text, std::vector<TReportPathElement>& path, QString* error)
{
    path.clear();
    const auto fail = [&](const QString& why) {
        *error = QString("bad report path '%1': %2").arg(text, why);
        return false;
    };
    qsizetype i = 0;
    const auto isKeyChar = [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '-'; };
    while (i < text.size()) {
        if (text[i] == '[') {
            const qsizetype close = text.indexOf(']', i);
            if (i + 1 < text.size() && text[i + 1] == '"') {
                QString key;
                qsizetype j = i + 2;
                // Looks for the closing quote itself, as a quoted key may contain ']'; a backslash
                // takes the next character literally.
                for (; j < text.size() && text[j] != '"'; ++j) {
                    if (text[j] == '\\' && j + 1 < text.size())
                        ++j;
                    key += text[j];
                }
                // Covers both a missing closing quote, where j is at the end, and a quote not
                // followed by ']'.
                if (j + 1 >= text.size() || text[j + 1] != ']')
                    return fail("[\"key\"] is not closed");
                path.push_back({key, -1});
                i = j + 2;
            } else {
                bool ok = false;
                // Without a ']' the conversion is skipped and ok stays false, so the test below
                // reports it.
                const int index = close < 0 ? -1 : text.mid(i + 1, close - i - 1).toInt(&ok);
                if (!ok || index < 0)
                    return fail("[n] needs an index from 0");
                path.push_back({{}, index});
                i = close + 1;
            }
        } else {
            // A key needs a dot before it unless it comes first; after an index or quoted key the
            // dot is required as well.
            if (!path.empty()) {
                if (text[i] != '.')
                    return fail(QString("unexpected '%1'").arg(text[i]));
                ++i;
            }
            const qsizetype start = i;
            while (i < text.size() && isKeyChar(text[i]))
                ++i;
            // Catches a doubled dot, a dot at either end and a character that cannot be in a bare
            // key.
            if (i == start)
                return fail("a key is missing");
            path.push_back({text.mid(start, i - start), -1});
        }
    }
    if (path.empty())
        return fail("it is empty");
    return true;
}
