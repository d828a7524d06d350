/*
 * Turns colour-tagged text into runs of one colour, and runs into lines that fit a width given in
 * the caller's units. ParseRichText scans for tags and keeps a stack of open colours. BreakLines
 * cuts runs into word, space and break tokens, then feeds them to a LineBuilder that writes into
 * the result vector. Both stages add text through Append, so neighbouring pieces of equal colour
 * merge into one run. Colours also convert between hex text, names and 0..1 vectors.
 */
#include "platform/ui/ui_rich_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/hex.h"

namespace platform {

namespace {

struct NamedColor {
    std::string_view name;
    // Packed as 0xRRGGBBAA, the layout ParseHtmlColor also builds from hex digits, so both forms
    // can go through FromRgba.
    std::uint32_t rgba;
};

// The names rich-text authors commonly write.
constexpr std::array<NamedColor, 20> kNamedColors{{
    {"aqua", 0x00FFFFFF},    {"black", 0x000000FF},     {"blue", 0x0000FFFF},
    {"brown", 0xA52A2AFF},   {"cyan", 0x00FFFFFF},      {"darkblue", 0x0000A0FF},
    {"fuchsia", 0xFF00FFFF}, {"green", 0x008000FF},     {"grey", 0x808080FF},
    {"gray", 0x808080FF},    {"lightblue", 0xADD8E6FF}, {"lime", 0x00FF00FF},
    {"magenta", 0xFF00FFFF}, {"maroon", 0x800000FF},    {"navy", 0x000080FF},
    {"orange", 0xFFA500FF},  {"purple", 0x800080FF},    {"red", 0xFF0000FF},
    {"white", 0xFFFFFFFF},   {"yellow", 0xFFFF00FF},
}};

// Red sits in the top byte and alpha in the lowest: 0xFFA500FF splits into 255, 165, 0, 255, about
// (1.0, 0.647, 0.0, 1.0).
glm::vec4 FromRgba(std::uint32_t v) {
    return {static_cast<float>((v >> 24) & 0xFF) / 255.0f,
            static_cast<float>((v >> 16) & 0xFF) / 255.0f,
            static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
}

// Clamping first keeps an out-of-range channel within two hex digits. Rounding, not truncating,
// lets a byte divided by 255 come back as the same byte; 0.5 gives 127.5, then 128, printed as 80.
int ToByte(float channel) {
    return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Never adds an empty run, nor one with the colour of the run before it. LineBuilder relies on the
// first rule when it takes a line without runs to be a line without text.
void Append(std::vector<TextRun>& runs, std::string_view text,
            const std::optional<glm::vec4>& color) {
    if (text.empty()) {
        return;
    }
    // Two nullopt colours compare equal, so a literal '<' that ParseRichText emits on its own
    // joins the plain text around it again.
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back(TextRun{std::string(text), color});
}

}  // namespace

std::optional<glm::vec4> ParseHtmlColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        const std::string_view hex = text.substr(1);
        // Only the two long forms are accepted; a short form such as #F00 is refused.
        if (hex.size() != 6 && hex.size() != 8) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (char c : hex) {
            const int d = HexDigitValue(c);
            if (d < 0) {
                return std::nullopt;
            }
            // Each digit takes four bits, so eight digits exactly fill the 32-bit value.
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
        // Six digits carry no alpha, so an opaque one is shifted in: #112233 becomes 0x112233FF.
        if (hex.size() == 6) {
            value = (value << 8) | 0xFF;
        }
        return FromRgba(value);
    }
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& named : kNamedColors) {
        if (named.name == lower) {
            return FromRgba(named.rgba);
        }
    }
    return std::nullopt;
}

std::string ColorToHtmlStringRGB(const glm::vec4& color) {
    return fmt::format("{:02X}{:02X}{:02X}", ToByte(color.r), ToByte(color.g), ToByte(color.b));
}

std::string ColorToHtmlStringRGBA(const glm::vec4& color) {
    return ColorToHtmlStringRGB(color) + fmt::format("{:02X}", ToByte(color.a));
}

std::vector<TextRun> ParseRichText(std::string_view text, bool richText) {
    std::vector<TextRun> runs;
    if (!richText) {
        // Going through Append means empty text gives no runs at all, not one empty run.
        Append(runs, text, std::nullopt);
        return runs;
    }
    // The colours of the tags still open, innermost last. A tag that is never closed simply
    // colours the rest of the text.
    std::vector<glm::vec4> stack;
    auto current = [&]() -> std::optional<glm::vec4> {
        if (stack.empty()) {
            return std::nullopt;
        }
        return stack.back();
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) {
            Append(runs, text.substr(pos), current());
            break;
        }
        Append(runs, text.substr(pos, open - pos), current());
        // The first '>' ends the candidate tag. In "1 < 2 <color=red>x" the first candidate is " 2
        // <color=red", which matches nothing; only its '<' is emitted and scanning resumes one
        // character later, so the real tag is still found.
        const std::size_t close = text.find('>', open + 1);
        bool consumed = false;
        if (close != std::string_view::npos) {
            const std::string_view tag = text.substr(open + 1, close - open - 1);
            constexpr std::string_view kOpen = "color=";
            if (tag.starts_with(kOpen)) {
                std::string_view value = tag.substr(kOpen.size());
                // Quoted values are common in hand-written markup.
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                    value.back() == value.front()) {
                    // The size check above matters here: a lone quote is both front and back, and
                    // size() - 2 would wrap round.
                    value = value.substr(1, value.size() - 2);
                }
                if (auto color = ParseHtmlColor(value)) {
                    stack.push_back(*color);
                    consumed = true;
                }
            } else if (tag == "/color" && !stack.empty()) {
                // Returns to the enclosing colour. With an empty stack this branch is not taken,
                // and the closing tag stays visible as text.
                stack.pop_back();
                consumed = true;
            }
        }
        if (consumed) {
            pos = close + 1;
        } else {
            // Not a tag we know: the '<' is ordinary text.
            Append(runs, text.substr(open, 1), current());
            pos = open + 1;
        }
    }
    return runs;
}

// Uses the real parser, so a tag that ParseRichText would leave in the text stays here too.
std::string StripRichText(std::string_view text) {
    std::string out;
    for (const auto& run : ParseRichText(text)) {
        out += run.text;
    }
    return out;
}

// Looks at the lead byte alone, so for text cut off mid-character the length can reach past the
// end; callers must bound it. For example 0xC3 masked with 0xE0 is 0xC0, giving 2, while 0x80
// matches no pattern and gives 1.
int Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

namespace {

// A piece of one run that is either a word, a space run or a line break.
struct Token {
    enum class Kind { Word, Space, Break } kind = Kind::Word;
    std::string text;
    std::optional<glm::vec4> color;
};

// "ab  c\n" gives the word "ab", one space token of two spaces, the word "c" and a break. Only ' '
// and '\n' separate words, so a tab counts as part of a word.
std::vector<Token> Tokenize(const std::vector<TextRun>& runs) {
    std::vector<Token> tokens;
    for (const auto& run : runs) {
        std::size_t i = 0;
        const std::string& s = run.text;
        while (i < s.size()) {
            const char c = s[i];
            Token::Kind kind = c == '\n'  ? Token::Kind::Break
                               : c == ' ' ? Token::Kind::Space
                                          : Token::Kind::Word;
            std::size_t j = i;
            if (kind == Token::Kind::Break) {
                // One token per '\n', so two in a row produce an empty line between them.
                j = i + 1;
            } else {
                // The character at i always meets this condition, so j moves past i and the outer
                // loop cannot stall.
                while (j < s.size() && s[j] != '\n' &&
                       (s[j] == ' ') == (kind == Token::Kind::Space)) {
                    j += static_cast<std::size_t>(
                        Utf8SequenceLength(static_cast<unsigned char>(s[j])));
                }
                // A truncated last character can carry j past the end of the run.
                j = std::min(j, s.size());
            }
            // A word split across runs (a colour change mid-word) stays one
            // word for wrapping: keep its pieces adjacent, marked by kind.
            tokens.push_back(Token{kind, s.substr(i, j - i), run.color});
            i = j;
        }
    }
    return tokens;
}

// The last element of lines_ is the current line. The constructor opens the first one, so back()
// is valid from the start and empty input still yields one line. Both references must outlive the
// builder.
class LineBuilder {
public:
    LineBuilder(const TextMeasure& measure, std::vector<TextLine>& lines)
        : measure_(measure), lines_(lines) {
        lines_.emplace_back();
    }

    void Add(std::string_view text, const std::optional<glm::vec4>& color) {
        Append(lines_.back().runs, text, color);
        Remeasure();
    }
    void NewLine() { lines_.emplace_back(); }
    float Width() const { return lines_.back().width; }
    bool Empty() const { return lines_.back().runs.empty(); }
    // Measures the merged runs afresh instead of adding up pieces, because a measure may give
    // joined text a different width than the sum of its parts.
    void Remeasure() {
        float w = 0;
        for (const auto& r : lines_.back().runs) {
            w += measure_(r.text);
        }
        lines_.back().width = w;
    }
    // Drops spaces at the end of the current line (before a wrap).
    void TrimTrailingSpaces() {
        auto& runs = lines_.back().runs;
        while (!runs.empty()) {
            auto& t = runs.back().text;
            while (!t.empty() && t.back() == ' ') {
                t.pop_back();
            }
            if (!t.empty()) {
                break;
            }
            // A run made only of spaces vanishes, and trimming goes on in the run before it, which
            // may have another colour.
            runs.pop_back();
        }
        Remeasure();
    }

private:
    const TextMeasure& measure_;
    std::vector<TextLine>& lines_;
};

}  // namespace

// With one unit per character and maxWidth 5, "ab cde f" first holds "ab " (3). "cde" would make
// 6, so the line is trimmed to "ab" and a new one starts; the space and "f" then bring that to
// exactly 5, giving "ab" and "cde f".
std::vector<TextLine> BreakLines(const std::vector<TextRun>& runs, const TextMeasure& measure,
                                 float maxWidth) {
    std::vector<TextLine> lines;
    LineBuilder line(measure, lines);
    const std::vector<Token> tokens = Tokenize(runs);
    // With a zero or negative width only '\n' starts a new line.
    const bool wrap = maxWidth > 0;

    std::size_t i = 0;
    while (i < tokens.size()) {
        const Token& tok = tokens[i];
        if (tok.kind == Token::Kind::Break) {
            line.NewLine();
            ++i;
            continue;
        }
        if (tok.kind == Token::Kind::Space) {
            // Spaces at the start of a wrapped line are dropped, those the
            // author put at the start of a paragraph are kept.
            if (!(wrap && line.Empty() && i > 0 && tokens[i - 1].kind != Token::Kind::Break)) {
                // No width test here: a space never opens a line by itself. The next word decides,
                // and trims these spaces if it wraps.
                line.Add(tok.text, tok.color);
            }
            ++i;
            continue;
        }
        // A word: its adjacent word pieces (other colours) belong to it.
        std::size_t end = i;
        float wordWidth = 0;
        while (end < tokens.size() && tokens[end].kind == Token::Kind::Word) {
            wordWidth += measure(tokens[end].text);
            ++end;
        }
        if (!wrap || line.Width() + wordWidth <= maxWidth) {
            for (std::size_t k = i; k < end; ++k) {
                line.Add(tokens[k].text, tokens[k].color);
            }
            i = end;
            continue;
        }
        if (!line.Empty()) {
            line.TrimTrailingSpaces();
            // Trimming may have emptied a line that held only spaces; it is then reused, so no
            // blank line is left above the word.
            if (!line.Empty()) {
                line.NewLine();
            }
        }
        if (wordWidth <= maxWidth) {
            for (std::size_t k = i; k < end; ++k) {
                line.Add(tokens[k].text, tokens[k].color);
            }
            i = end;
            continue;
        }
        // Wider than a whole line: break between characters, at least one
        // character per line.
        for (std::size_t k = i; k < end; ++k) {
            const std::string& s = tokens[k].text;
            std::size_t c = 0;
            while (c < s.size()) {
                const auto n =
                    static_cast<std::size_t>(Utf8SequenceLength(static_cast<unsigned char>(s[c])));
                const std::string_view ch = std::string_view(s).substr(c, n);
                // An empty line takes its first character whatever its width, so the loop ends
                // even when maxWidth is narrower than one character. At width 3, "abcdefg" becomes
                // "abc", "def", "g", and following text continues after "g".
                if (!line.Empty() && line.Width() + measure(ch) > maxWidth) {
                    line.NewLine();
                }
                line.Add(ch, tokens[k].color);
                c += n;
            }
        }
        i = end;
    }
    return lines;
}

}  // namespace platform
