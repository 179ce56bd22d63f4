/*
 * Rewrites Lua 4.0 source into text that Lua 5.1 parses with the same meaning, in two passes. The
 * Lexer cuts the source into tokens that are views into it and cover it without gaps, white space
 * and comments included. The Translator walks them once, appends to one output string and goes
 * back into text already written when a later token shows that something was needed there. Its
 * stacks of open blocks and expression levels hold output offsets, so an insert or a cut must not
 * come before an offset that is still to be used.
 */
#include "script/LuaTranslator.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Keywords are Name tokens too, so code that meets a Name has to compare its text. Trivia is white
// space, a comment or a first line that starts with '#'.
enum class Tok { Trivia, Name, Number, String, Symbol };

// The text is a view into the source, which has to outlive the tokens.
struct Token {
    Tok kind;
    std::string_view text;
};

// The casts matter: the ctype functions are undefined for negative values, and a plain char above
// 127 can be negative.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

class Lexer {
public:
    explicit Lexer(std::string_view source) : m_src(source) {}

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        tokens.reserve(m_src.size() / 3 + 8);
        // The token keeps its '#', by which EmitTrivia recognises it later. Past the first
        // character of the source a '#' is an ordinary symbol, so the test stands outside the
        // loop.
        if (!m_src.empty() && m_src[0] == '#')
            tokens.push_back({Tok::Trivia, Take(LineEnd(0))});
        // Next takes at least one character whatever it meets, so the loop ends on any input.
        while (m_pos < m_src.size())
            tokens.push_back(Next());
        return tokens;
    }

private:
    std::string_view Take(size_t end)
    {
        const std::string_view text = m_src.substr(m_pos, end - m_pos);
        m_pos = end;
        return text;
    }

    // Past the end this gives '\0', so a two-character test at the last character simply fails.
    char At(size_t i) const { return i < m_src.size() ? m_src[i] : '\0'; }

    // The line break is left out of the range. After a comment it starts the next white space
    // token and so still reaches the output.
    size_t LineEnd(size_t from) const
    {
        const size_t end = m_src.find('\n', from);
        return end == std::string_view::npos ? m_src.size() : end;
    }

    Token Next()
    {
        const char c = m_src[m_pos];
        if (std::isspace(static_cast<unsigned char>(c))) {
            size_t end = m_pos;
            while (end < m_src.size() && std::isspace(static_cast<unsigned char>(m_src[end])))
                ++end;
            return {Tok::Trivia, Take(end)};
        }
        // Tested before the symbols, or "--" would come out as two minus signs.
        if (c == '-' && At(m_pos + 1) == '-')
            return {Tok::Trivia, Take(LineEnd(m_pos))};
        if (c == '[' && At(m_pos + 1) == '[')
            return {Tok::String, Take(LongStringEnd())};
        if (c == '"' || c == '\'')
            return {Tok::String, Take(QuotedEnd(c))};
        if (IsNameStart(c)) {
            size_t end = m_pos;
            while (end < m_src.size() && IsNameChar(m_src[end]))
                ++end;
            return {Tok::Name, Take(end)};
        }
        // A dot begins a number when a digit follows: ".5" is one token, while the dot of "a.b"
        // goes on to SymbolEnd.
        if (IsDigit(c) || (c == '.' && IsDigit(At(m_pos + 1))))
            return {Tok::Number, Take(NumberEnd())};
        return {Tok::Symbol, Take(SymbolEnd())};
    }

    // Long strings nest in the older dialect; 5.1 counts nesting the same way.
    size_t LongStringEnd() const
    {
        // In "[[a[[b]]c]]" the depth goes 1, 2, 1, 0 and the token ends after the last bracket.
        // The extra step over the second bracket of a pair keeps it from being counted in two
        // pairs. A string that is never closed runs to the end of the source.
        int depth = 0;
        for (size_t i = m_pos; i + 1 < m_src.size(); ++i) {
            if (m_src[i] == '[' && m_src[i + 1] == '[') {
                ++depth;
                ++i;
            } else if (m_src[i] == ']' && m_src[i + 1] == ']') {
                ++i;
                if (--depth == 0)
                    return i + 1;
            }
        }
        return m_src.size();
    }

    size_t QuotedEnd(char quote) const
    {
        // A backslash skips the character after it, so an escaped quote or line break stays inside
        // the string. A bare line break ends the token in front of it and leaves the string
        // unclosed for Lua to report.
        for (size_t i = m_pos + 1; i < m_src.size(); ++i) {
            if (m_src[i] == '\\')
                ++i;
            else if (m_src[i] == quote)
                return i + 1;
            else if (m_src[i] == '\n')
                return i;
        }
        return m_src.size();
    }

    size_t NumberEnd() const
    {
        size_t i = m_pos;
        while (i < m_src.size()) {
            const char ch = m_src[i];
            // A sign belongs to the number right after an exponent letter: "1e-5" is one token,
            // "3-2" stops after the 3. Reading i - 1 stays within the token because its first
            // character is a digit or a dot, not a sign.
            if ((ch == '+' || ch == '-') && (m_src[i - 1] == 'e' || m_src[i - 1] == 'E'))
                ++i;
            else if (IsNameChar(ch) || ch == '.')
                ++i;
            else
                break;
        }
        return i;
    }

    size_t SymbolEnd() const
    {
        const std::string_view rest = m_src.substr(m_pos);
        // Longer symbols stand first; otherwise "..." would be read as ".." and ".".
        static constexpr std::string_view kLong[] = {"...", "..", "==", "~=", "<=", ">="};
        for (std::string_view s : kLong)
            if (rest.substr(0, s.size()) == s)
                return m_pos + s.size();
        return m_pos + 1;
    }

    std::string_view m_src;
    size_t m_pos = 0;
};

// One nesting level of expressions: the chunk, a bracket, or a function body.
// The older dialect gives "and" and "or" one precedence and reads them left to
// right, and keeps one value of a call that ends a table constructor.
struct Level {
    char opener = 0;            // '(', '[', '{', 'f' for a function body, 0 for the chunk
    size_t exprStart = 0;       // output offset where the current expression begins
    bool hasOr = false;         // an "or" since exprStart
    size_t itemStart = 0;       // constructor: output offset of the current field
    bool itemIsRecord = false;  // constructor: the field is "name = value" or "[key] = value"
    std::string_view itemLast;  // constructor: the field's last token at this level
    size_t lastStart = 0;       // constructor: the field before the last separator
    size_t lastEnd = std::string::npos;
};

// An open block that waits for its "end" or "until". "while" and "for" have no entry of their own;
// the "do" that follows them makes it.
struct Block {
    bool isFunction = false;
    size_t start = 0;                  // output offset of "function"
    size_t paren = std::string::npos;  // output offset of the parameter list
    std::vector<std::string> upvalues;
};

// m_levels follows expressions, m_blocks follows statements that need an end, and m_brackets
// follows brackets alone. A function opens both a block and a level, and CloseBlock removes the
// two together.
class Translator {
public:
    explicit Translator(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    std::string Run(size_t sizeHint)
    {
        m_out.reserve(sizeHint + sizeHint / 16 + 64);
        // The index is a member because EmitUpvalue moves it on past a name it has consumed and
        // ReturnedCallEnd looks ahead from it.
        for (m_index = 0; m_index < m_tokens.size(); ++m_index) {
            Emit(m_tokens[m_index]);
            // The bracket goes out right after the last token of the returned call. When an
            // argument of that call is a function with such a return of its own, the inner one is
            // pushed later and ends earlier, so the back of the stack is the next one due.
            while (!m_closeAfter.empty() && m_closeAfter.back() <= m_index) {
                m_out += ')';
                m_closeAfter.pop_back();
            }
        }
        // This waits for the end because an insert at offset 0 would shift the offsets the stacks
        // hold. It adds no line break, and functions in the chunk then reach __ret as a local of
        // the chunk.
        if (m_returnsCalls)
            m_out.insert(0, "local __ret = __ret; ");
        return std::move(m_out);
    }

private:
    static constexpr size_t kNone = std::string::npos;

    size_t NextSignificantIndex(size_t from) const
    {
        for (size_t i = from; i < m_tokens.size(); ++i)
            if (m_tokens[i].kind != Tok::Trivia)
                return i;
        return kNone;
    }

    const Token* NextSignificant(size_t from) const
    {
        const size_t i = NextSignificantIndex(from);
        return i == kNone ? nullptr : &m_tokens[i];
    }

    bool IsSymbol(size_t i, std::string_view text) const
    {
        return i != kNone && m_tokens[i].kind == Tok::Symbol && m_tokens[i].text == text;
    }

    static bool IsReserved(std::string_view name)
    {
        // "true" and "false" are absent because they are plain names in the older dialect and may
        // name a function.
        static constexpr std::string_view kReserved[] = {"and",   "break", "do",  "else", "elseif", "end",    "for",
                                                         "function", "if", "in",  "local", "nil",   "not",    "or",
                                                         "repeat", "return", "then", "until", "while"};
        return std::find(std::begin(kReserved), std::end(kReserved), name) != std::end(kReserved);
    }

    // The token that closes the bracket at index open, or kNone.
    size_t MatchingClose(size_t open) const
    {
        // The three kinds of bracket share one counter, which is enough for balanced input.
        int depth = 0;
        for (size_t i = open; i < m_tokens.size(); ++i) {
            if (m_tokens[i].kind != Tok::Symbol || m_tokens[i].text.size() != 1)
                continue;
            const char c = m_tokens[i].text[0];
            if (c == '(' || c == '[' || c == '{')
                ++depth;
            else if ((c == ')' || c == ']' || c == '}') && --depth == 0)
                return i;
        }
        return kNone;
    }

    // The arguments of a call starting at index i: the index of their last token.
    size_t ArgumentsEnd(size_t i) const
    {
        if (i == kNone)
            return kNone;
        if (m_tokens[i].kind == Tok::String)
            return i;
        if (IsSymbol(i, "(") || IsSymbol(i, "{"))
            return MatchingClose(i);
        return kNone;
    }

    // When the statement "return" starting after index from returns one call
    // and nothing else, the index of that call's last token; kNone otherwise.
    size_t ReturnedCallEnd(size_t from) const
    {
        // Follows the chain of fields, indexes and calls behind the first operand. For "return
        // a.b(1)" last moves from a to b to ")" and call ends up true. For "return f(x).y" the
        // final field sets call back to false and the result is kNone.
        size_t last = NextSignificantIndex(from);
        if (last == kNone)
            return kNone;
        if (IsSymbol(last, "%"))
            last = NextSignificantIndex(last + 1);
        // A bracketed start is stepped over as a whole and is not itself a call, so "return
        // (f(x))" gives kNone. The brackets already keep that from being a tail call in 5.1.
        if (last != kNone && IsSymbol(last, "("))
            last = MatchingClose(last);
        else if (last == kNone || m_tokens[last].kind != Tok::Name || IsReserved(m_tokens[last].text))
            return kNone;
        bool call = false;
        while (last != kNone) {
            const size_t next = NextSignificantIndex(last + 1);
            if (IsSymbol(next, ".")) {
                last = NextSignificantIndex(next + 1);
                if (last == kNone || m_tokens[last].kind != Tok::Name)
                    return kNone;
                call = false;
            } else if (IsSymbol(next, ":")) {
                const size_t method = NextSignificantIndex(next + 1);
                if (method == kNone || m_tokens[method].kind != Tok::Name)
                    return kNone;
                last = ArgumentsEnd(NextSignificantIndex(method + 1));
                call = true;
            } else if (IsSymbol(next, "[")) {
                last = MatchingClose(next);
                call = false;
            } else if (next != kNone && ArgumentsEnd(next) != kNone) {
                last = ArgumentsEnd(next);
                call = true;
            } else {
                break;
            }
        }
        if (!call || last == kNone)
            return kNone;
        // The call has to be the whole return. In "return f(x), 1" a comma follows, and 5.1 makes
        // no tail call there either.
        const size_t after = NextSignificantIndex(last + 1);
        if (after == kNone || IsSymbol(after, ";"))
            return last;
        const std::string_view word = m_tokens[after].text;
        if (m_tokens[after].kind == Tok::Name && (word == "end" || word == "else" || word == "elseif" || word == "until"))
            return last;
        return kNone;
    }

    void Emit(const Token& token)
    {
        if (token.kind == Tok::Trivia) {
            EmitTrivia(token.text);
            return;
        }
        // Comes before EmitName, which reads the state set here while it writes "in".
        TrackForWalk(token);
        if (token.kind == Tok::Name)
            EmitName(token.text);
        else if (token.kind == Tok::Symbol)
            EmitSymbol(token.text);
        else
            EmitLiteral(token);
        // Symbols do this in EmitSymbol, since a separator has to leave itemLast empty. By now
        // "end" has dropped the function's level, so the word lands on the enclosing one: a field
        // that holds a function ends in "end", which MayCall refuses.
        if (token.kind != Tok::Symbol)
            m_levels.back().itemLast = token.text;
        m_prev = token;
    }

    void EmitLiteral(const Token& token)
    {
        const std::string_view text = token.text;
        // Text without closing brackets at its end is copied as it stands.
        if (token.kind == Tok::String && text.size() >= 4 && text.substr(0, 2) == "[[" &&
            text.substr(text.size() - 2) == "]]")
            EmitLongString(text.substr(2, text.size() - 4));
        else
            m_out += text;
    }

    // A long string becomes a quoted one: the older dialect nests [[ ]] and
    // keeps a line break right after the opening brackets, and each line break
    // stays a line break of the source.
    void EmitLongString(std::string_view body)
    {
        m_out += '"';
        for (const char c : body) {
            switch (c) {
            // A raw carriage return or line break would end a quoted string, so the first becomes
            // an escape and the second gets a backslash in front. The body a"b comes out as
            // "a\"b".
            case '\\': m_out += "\\\\"; break;
            case '"': m_out += "\\\""; break;
            case '\r': m_out += "\\r"; break;
            case '\n': m_out += "\\\n"; break;
            default: m_out += c;
            }
        }
        m_out += '"';
    }

    void StartExpression()
    {
        Level& level = m_levels.back();
        level.exprStart = m_out.size();
        level.hasOr = false;
    }

    void StartField()
    {
        // The separator is already written. The field before it is remembered if it could end in a
        // call, because "}" may follow at once and make it the last field after all.
        StartExpression();
        Level& level = m_levels.back();
        if (!level.itemLast.empty() && !level.itemIsRecord && MayCall(level.itemLast)) {
            level.lastStart = level.itemStart;
            level.lastEnd = m_out.size() - 1;  // before the separator
        } else {
            level.lastEnd = std::string::npos;
        }
        level.itemStart = m_out.size();
        level.itemIsRecord = false;
        level.itemLast = {};
    }

    void OpenLevel(char opener)
    {
        // Callers write the opener first, so the level starts right behind it.
        Level level;
        level.opener = opener;
        m_levels.push_back(level);
        m_levels.back().exprStart = m_levels.back().itemStart = m_out.size();
    }

    // A bracket closes only its own level; a function's end closes what its
    // body left open.
    void CloseLevel(char opener)
    {
        if (opener != 'f') {
            if (m_levels.size() > 1 && m_levels.back().opener == opener)
                m_levels.pop_back();
            return;
        }
        // The search stops short of the bottom level, which stands for the chunk and is not
        // removed, so m_levels.back() is valid even for unbalanced input. it.base() points one
        // past the level found, hence the std::prev.
        const auto it = std::find_if(m_levels.rbegin(), m_levels.rend() - 1,
                                     [](const Level& level) { return level.opener == 'f'; });
        if (it != m_levels.rend() - 1)
            m_levels.erase(std::prev(it.base()), m_levels.end());
    }

    // "a or b and c" was "(a or b) and c".
    void EmitAnd()
    {
        // exprStart lies right behind the "=" or keyword, so "x = a or b and c" becomes "x =( a or
        // b )and c". The wrapped part is now one operand and hasOr is cleared; a further "or"
        // followed by "and" wraps the whole once more.
        Level& level = m_levels.back();
        if (level.hasOr) {
            m_out.insert(level.exprStart, 1, '(');
            m_out += ')';
            level.hasOr = false;
        }
        m_out += "and";
    }

    // How a call can end: its arguments, a table or a string.
    static bool MayCall(std::string_view last)
    {
        // A plain string or a nested table matches too, but brackets around a single value leave
        // it unchanged. The text must not be empty, as its first character is read; both callers
        // test that first.
        return last == ")" || last == "}" || last[0] == '"' || last[0] == '\'' || last[0] == '[';
    }

    // The last field of a constructor keeps one value, as every other one.
    void CloseConstructor()
    {
        const Level& level = m_levels.back();
        if (level.opener != '{')
            return;
        // Nothing follows the last separator, as in "{1, f(),}". There lastStart is 3 and lastEnd
        // is 7, and the result is "{1,( f()),}". The later offset is filled first, so that the
        // earlier one still holds.
        if (level.itemLast.empty()) {
            if (level.lastEnd == std::string::npos)
                return;
            m_out.insert(level.lastEnd, 1, ')');
            m_out.insert(level.lastStart, 1, '(');
            return;
        }
        // A "name = value" field takes one value anyway.
        if (level.itemIsRecord || !MayCall(level.itemLast))
            return;
        m_out.insert(level.itemStart, 1, '(');
        m_out += ')';
    }

    void EmitTrivia(std::string_view text)
    {
        // One bracket is enough for the test because 5.1 also opens a long comment with "--[=[".
        if (text.substr(0, 3) == "--[") {
            m_out += "-- ";
            m_out += text.substr(2);
        } else if (!text.empty() && text[0] == '#') {
            m_out += "--";
            m_out += text;
        } else {
            m_out += text;
        }
    }

    // "for k, v in t do" walks a table: the dialect had no iterator functions.
    void TrackForWalk(const Token& token)
    {
        // The states are 1 after "for", 2 after the first name, 3 after the comma, 4 after the
        // second name and 5 after "in"; a token that does not fit resets to 0. So "for i = 1, 10"
        // drops out at "=", and "for k in t" is left alone.
        const bool isName = token.kind == Tok::Name;
        if (isName && token.text == "for") {
            m_forState = 1;
            return;
        }
        if ((m_forState == 1 || m_forState == 3) && isName)
            ++m_forState;
        else if (m_forState == 2 && token.text == ",")
            m_forState = 3;
        else if (m_forState == 4 && isName && token.text == "in")
            m_forState = 5;
        else
            m_forState = 0;
    }

    // Blocks such as "do" and "if" own no upvalues, so the search passes over them.
    Block* InnermostFunction()
    {
        for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
            if (it->isFunction)
                return &*it;
        return nullptr;
    }

    void EmitName(std::string_view name)
    {
        if (name == "true" || name == "false") {
            EmitPlainName(name);
            return;
        }
        if (name == "and") {
            EmitAnd();
            return;
        }
        if (name == "or")
            m_levels.back().hasOr = true;
        // The offset is taken before the word is written, because WrapFunction cuts the output
        // back to it.
        if (name == "function")
            m_blocks.push_back(Block{true, m_out.size(), std::string::npos, {}});
        else if (name == "do" || name == "if" || name == "repeat")
            m_blocks.push_back({});
        m_out += name;
        // The word is written first: WrapFunction takes the text up to and including this "end" as
        // the inner function.
        if (name == "end" || name == "until")
            CloseBlock(name);
        // Done before StartExpression, so that a bracket from EmitAnd lands behind "next," and not
        // in front of it.
        if (m_forState == 5) {
            m_out += " next,";
            m_forState = 0;
        }
        if (name == "function")
            OpenLevel('f');
        else if (IsExpressionBoundary(name))
            StartExpression();
        if (name == "return")
            KeepCallerOfReturnedCall();
    }

    // "return f(x)" keeps the returning function on the stack, as the older
    // dialect did: the call becomes the argument of __ret, which hands back
    // all its values.
    void KeepCallerOfReturnedCall()
    {
        // The end is a token index because the call has not been written yet. "return f(x)" comes
        // out as "return __ret( f(x))".
        const size_t end = ReturnedCallEnd(m_index + 1);
        if (end == kNone)
            return;
        m_out += " __ret(";
        m_closeAfter.push_back(end);
        m_returnsCalls = true;
    }

    static bool IsExpressionBoundary(std::string_view name)
    {
        static constexpr std::string_view kKeywords[] = {"return", "if",  "elseif", "while", "until",  "then", "do",
                                                         "else",   "end", "local",  "in",    "repeat", "for"};
        return std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords);
    }

    void EmitPlainName(std::string_view name)
    {
        const bool afterDot = m_prev.kind == Tok::Symbol && m_prev.text == ".";
        const Token* next = NextSignificant(m_index + 1);
        // The name is a key when it opens a constructor field and "=" follows; "==" is a token of
        // its own and does not match.
        const bool key = !m_brackets.empty() && m_brackets.back() == '{' &&
                         (m_prev.text == "{" || m_prev.text == "," || m_prev.text == ";") && next &&
                         next->text == "=";
        // The dot is already in the output and is taken out at the offset EmitSymbol noted, which
        // turns t.true into t["true"].
        if (afterDot) {
            m_out.erase(m_lastDot, 1);
            m_out += "[\"" + std::string(name) + "\"]";
        } else if (key) {
            m_out += "[\"" + std::string(name) + "\"]";
        } else {
            m_out += "__" + std::string(name);
        }
    }

    void EmitSymbol(std::string_view symbol)
    {
        const char c = symbol[0];
        if (symbol == "%") {
            EmitUpvalue();
            return;
        }
        if (symbol == ".")
            m_lastDot = m_out.size();
        // The first "(" after "function" opens the parameter list. Later ones find paren set and
        // leave it alone.
        if (c == '(' && !m_blocks.empty() && m_blocks.back().isFunction &&
            m_blocks.back().paren == std::string::npos)
            m_blocks.back().paren = m_out.size();
        if (symbol.size() == 1 && (c == '(' || c == '{' || c == '['))
            m_brackets.push_back(c);
        else if (symbol.size() == 1 && (c == ')' || c == '}' || c == ']') && !m_brackets.empty())
            m_brackets.pop_back();
        // Has to run before CloseLevel drops the constructor's level and before "}" is written,
        // since it reads that level and may append a ")".
        if (symbol == "}")
            CloseConstructor();
        if (symbol == ")")
            CloseLevel('(');
        else if (symbol == "]")
            CloseLevel('[');
        else if (symbol == "}")
            CloseLevel('{');
        m_out += symbol;
        if (symbol == "(" || symbol == "[" || symbol == "{") {
            m_levels.back().itemLast = symbol;
            OpenLevel(c);
        } else if (symbol == "," || symbol == ";") {
            StartField();
        } else {
            m_levels.back().itemLast = symbol;
            if (symbol == "=") {
                StartExpression();
                m_levels.back().itemIsRecord = true;
            }
        }
    }

    void EmitUpvalue()
    {
        size_t i = m_index + 1;
        while (i < m_tokens.size() && m_tokens[i].kind == Tok::Trivia)
            ++i;
        // A '%' without a name behind it goes out unchanged.
        if (i >= m_tokens.size() || m_tokens[i].kind != Tok::Name) {
            m_out += '%';
            return;
        }
        // Trivia between '%' and the name is dropped only when it holds no line break.
        for (size_t t = m_index + 1; t < i; ++t)
            if (m_tokens[t].text.find('\n') != std::string_view::npos)
                m_out += '\n';
        const std::string name(m_tokens[i].text);
        // Run goes on behind the name, which would otherwise be written a second time.
        m_index = i;
        m_prev = m_tokens[i];
        Block* function = InnermostFunction();
        // At chunk level "%a" becomes plain a.
        if (!function) {
            m_out += name;
            return;
        }
        // A name used twice is listed once, because the list supplies both the parameters and the
        // arguments of the constructor.
        if (std::find(function->upvalues.begin(), function->upvalues.end(), name) == function->upvalues.end())
            function->upvalues.push_back(name);
        m_out += "__up_" + name;
    }

    void CloseBlock(std::string_view keyword)
    {
        if (m_blocks.empty())
            return;
        // The body's levels go before the output is cut, as their offsets lie behind block.start.
        // Those of enclosing blocks and levels do not, so they stay valid.
        Block block = std::move(m_blocks.back());
        m_blocks.pop_back();
        if (block.isFunction)
            CloseLevel('f');
        if (!block.isFunction || block.upvalues.empty() || keyword != "end" || block.paren == std::string::npos)
            return;
        WrapFunction(block);
    }

    // function NAME(params) body end  ->  NAME = ((function(__up_a) return function(params) body end end)(a))
    // The parentheses keep the constructor's call from being a tail call.
    void WrapFunction(const Block& block)
    {
        constexpr size_t kKeyword = 8;  // "function"
        // For "function f(a) return %x + a end" the name is " f" and rest runs from "(a)" through
        // "end". The result is " f= ((function(__up_x) return function(a) return __up_x + a end
        // end)(x))". A function without a name stays an expression and gets no target.
        const std::string name = m_out.substr(block.start + kKeyword, block.paren - block.start - kKeyword);
        std::string rest = m_out.substr(block.paren);
        std::string inner, outer;
        for (const std::string& up : block.upvalues) {
            inner += (inner.empty() ? "__up_" : ", __up_") + up;
            outer += (outer.empty() ? "" : ", ") + up;
        }
        std::string target;
        const bool statement = name.find_first_not_of(" \t\r\n") != std::string::npos;
        if (statement) {
            target = name;
            // An assignment cannot use the method form, so "t:m" turns into "t.m" and self becomes
            // an explicit first parameter: "(a)" gives "(self, a)" and "()" gives "(self)".
            const size_t colon = target.find(':');
            if (colon != std::string::npos) {
                target[colon] = '.';
                const size_t first = rest.find_first_not_of(" \t\r\n", 1);
                rest.insert(1, first != std::string::npos && rest[first] == ')' ? "self" : "self, ");
            }
            target += "= ";
        }
        m_out.resize(block.start);
        m_out += target + "((function(" + inner + ") return function" + rest + " end)(" + outer + "))";
    }

    std::vector<Token> m_tokens;
    std::string m_out;
    size_t m_index = 0;
    Token m_prev{Tok::Trivia, {}};
    size_t m_lastDot = 0;
    int m_forState = 0;
    std::vector<Block> m_blocks;
    std::vector<char> m_brackets;
    std::vector<Level> m_levels{Level{}};
    std::vector<size_t> m_closeAfter;  // token indexes after which a ")" closes a __ret(
    bool m_returnsCalls = false;
};

}  // namespace

std::string TranslateLua40(std::string_view source)
{
    // The tokens point into source for the length of this call; the result owns its text.
    return Translator(Lexer(source).Run()).Run(source.size());
}

// An empty chunk counts as source text.
bool IsPrecompiledLuaChunk(std::string_view chunk) { return !chunk.empty() && chunk[0] == '\x1b'; }
