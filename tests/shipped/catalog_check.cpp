/*
 * Reads one catalog file twice and compares the results. The first reading splits the raw bytes
 * into lines and decodes each text by strict rules, which gives what the author meant. The second
 * sets the environment and fetches the same keys through the program's own catalog functions,
 * which gives what a user sees. check_catalog runs both, then builds the screen lines from the
 * second reading and measures them. Faults gather in a list and do not stop the check. The second
 * reading changes the environment and the catalog state of the whole process.
 */
#include "tests/shipped/catalog_check.h"

#include "catalog/catalog.h"
#include "catalog/msgtab.h"
#include "filter/messages.h"
#include "tests/support/catalog_line.h"
#include "tests/support/hex_digit.h"

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace {

/* Every text the program fetches from its catalog. */
const message *const program_messages[] = {
    &message_description,         &message_usage,       &message_not_enough_arguments,
    &message_too_many_arguments,  &message_read_error,  &message_write_error,
    &message_input_is_output,     &message_file,
};

/* Texts shown after "ZOLB: " on a line of their own. */
const message *const banner_messages[] = {
    &message_description,        &message_not_enough_arguments, &message_too_many_arguments,
    &message_read_error,         &message_write_error,          &message_input_is_output,
};

// The last width allowed: the test is for more than this, so 79 characters pass and 80 are a
// fault.
const size_t line_limit = 79;

// Set 1 and number 4 give "1.4". Keys are compared as text, so "1.4 " with a blank is another key.
std::string key_of(const message &m)
{
    return std::to_string(m.set) + "." + std::to_string(m.number);
}

// A file that cannot be opened gives an empty string, like an empty one; check_catalog then
// reports its first line and its keys as faults.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/* Characters, not bytes: the UTF-8 lead bytes. */
size_t characters(const std::string &utf8)
{
    size_t n = 0;
    // A UTF-8 continuation byte has the top bits 10 and is not counted: "Ä" is C3 84, of which C3
    // counts and 84 does not, so 1.
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

/* Decodes a text as its author means it: only the well-formed escapes, each
 * written in full. Anything else is a fault, said in *why. */
std::optional<std::string> decode_as_meant(const std::string &text, std::string *why)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 == text.size()) {
            *why = "a lone backslash at the end, which the decoder drops";
            return std::nullopt;
        }
        // From here i stands on the character after the backslash, and the digit checks below
        // count from it.
        char e = text[++i];
        static const std::map<char, char> simple = {
            {'\\', '\\'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'v', '\v'}};
        int value;
        if (simple.count(e) != 0) {
            value = simple.at(e);
        } else if (e == 'x') {
            // The length is tested first, so the two digits are read only where they exist. "\x4"
            // at the end of a text fails on that test.
            if (i + 2 >= text.size() || hex_digit_value(text[i + 1]) < 0 || hex_digit_value(text[i + 2]) < 0) {
                *why = "\\x without two hexadecimal digits";
                return std::nullopt;
            }
            value = hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]);
            i += 2;
        } else if (e >= '0' && e <= '9') {
            // 8 and 9 come here too, to be reported as bad octal. In "\181" the second digit
            // fails.
            if (i + 2 >= text.size() || e > '7' || text[i + 1] < '0' || text[i + 1] > '7' ||
                text[i + 2] < '0' || text[i + 2] > '7') {
                *why = std::string("\\") + e + " without three octal digits";
                return std::nullopt;
            }
            // "\101" gives (1 * 8 + 0) * 8 + 1 = 65, the letter A.
            value = ((e - '0') * 8 + (text[i + 1] - '0')) * 8 + (text[i + 2] - '0');
            i += 2;
        } else {
            *why = std::string("\\") + e + ", which stands for " + e + " alone";
            return std::nullopt;
        }
        // Three octal digits reach past one byte, so the low byte is what counts: "\400" is 256,
        // whose low byte is 0, and is refused like "\000".
        if ((value & 0xFF) == 0) {
            *why = "an escape of the byte 0, which ends the text";
            return std::nullopt;
        }
        out += static_cast<char>(value & 0xFF);
    }
    return out;
}

struct written_line {
    int number;
    std::string key;
    std::string text;
    bool has_colon;
};

/* The file's message lines as its author wrote them, split as the format says:
 * the key runs from after any leading ':' to the next ':'. */
std::vector<written_line> message_lines(const std::string &bytes)
{
    std::vector<written_line> lines;
    size_t start = 0;
    // The number grows for lines that hold no message too, so a fault names the line's place in
    // the file. A last line without a newline sets start past the size, which ends the loop.
    for (int number = 1; start < bytes.size(); ++number) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (std::optional<catalog_entry> entry = split_catalog_line(line))
            lines.push_back(written_line{number, entry->key, entry->text, entry->has_colon});
    }
    return lines;
}

/* The program's texts for its keys, loaded through its own search: LANG=NAME,
 * NLSPATH=the directory, so that zolb.NAME is the second candidate. */
std::map<std::string, std::string> load_as_program(const std::string &nls_dir,
                                                   const std::string &name, bool *loaded)
{
    // Serves as a mark by its address: the loop below compares pointers, not contents, to tell a
    // text found from one not found.
    static const char missing[] = "";
    // One process checks many catalogs in turn, so the state of the one before is reset ahead of
    // the new search.
    msgtab_reset();
    catalog_reset();
    // The variables stay set after the return; each call overwrites them with its own directory
    // and name.
    setenv("NLSPATH", nls_dir.c_str(), 1);
    setenv("LANG", name.c_str(), 1);
    unsetenv("LC_ALL"); /* either would name the language in place of LANG */
    unsetenv("LC_MESSAGES");
    int descriptor = catalog_open("zolb", 0);
    *loaded = descriptor == CATALOG_LOADED;
    std::map<std::string, std::string> texts;
    for (const message *m : program_messages) {
        const char *text = catalog_get(descriptor, m->set, m->number, missing);
        if (text != missing)
            texts[key_of(*m)] = text;
    }
    catalog_close(descriptor);
    return texts;
}

} // namespace

// The included rows stand inside the braces of the returned list, so each must initialise a
// shipped_catalog in its field order: name, code page, territories.
std::vector<shipped_catalog> shipped_catalog_table()
{
    return {
#include "catalog_table.inc"
    };
}

std::vector<std::string> check_catalog(const std::string &nls_dir, const shipped_catalog &catalog)
{
    std::vector<std::string> faults;
    const std::string bytes = read_file(nls_dir + "/zolb." + catalog.name);

    static const std::regex encoding_comment(R"(# [A-Z][a-z]+( \([A-Z][A-Za-z ]+\))?, UTF-8)");
    // Without a newline, find gives npos and the whole file is the first line. The pattern must
    // match all of it, so a carriage return at its end fails here as well as below.
    std::string first = bytes.substr(0, bytes.find('\n'));
    if (!std::regex_match(first, encoding_comment))
        faults.push_back("first line '" + first + "' is not '# Language, UTF-8'");
    if (bytes.find('\r') != std::string::npos)
        faults.push_back("carriage returns in the source file");
    // back() needs a string that is not empty, hence the test before it.
    if (!bytes.empty() && bytes.back() != '\n')
        faults.push_back("the last line has no newline (the program reads it all the same, "
                         "but a shipped catalog ends every line with one)");

    std::map<std::string, std::string> meant;
    for (const written_line &w : message_lines(bytes)) {
        std::string where = "line " + std::to_string(w.number) + " (key '" + w.key + "'): ";
        bool known = false;
        for (const message *m : program_messages)
            known = known || key_of(*m) == w.key;
        if (!known)
            faults.push_back(where + "a key the program does not use");
        // A key enters the map once a line of it has decoded, so a line that failed to decode does
        // not make the next one a repeat.
        if (meant.count(w.key) != 0)
            faults.push_back(where + "repeats a key, whose earlier text is lost");
        if (!w.has_colon || w.text.empty())
            faults.push_back(where + "no text");
        std::string why;
        std::optional<std::string> text = decode_as_meant(w.text, &why);
        if (!text) {
            faults.push_back(where + why);
            // Nothing is stored for this line, so the comparison with the program's text further
            // down leaves its key out unless another line supplies it.
            continue;
        }
        // The bytes must be unsigned: as negative chars, those of UTF-8 letters from 0x80 up would
        // count as below 0x20. The break keeps it to one fault a text.
        for (unsigned char c : *text) {
            if (c < 0x20 || c == 0x7F) {
                faults.push_back(where + "a control character in a text shown on one line");
                break;
            }
        }
        // A repeated key overwrites the earlier text, so the last line is the one compared.
        meant[w.key] = *text;
    }

    bool loaded = false;
    std::map<std::string, std::string> shown = load_as_program(nls_dir, catalog.name, &loaded);
    if (!loaded)
        faults.push_back("the catalog search with LANG=" + catalog.name + " does not load it");
    for (const message *m : program_messages) {
        std::string key = key_of(*m);
        if (shown.count(key) == 0) {
            faults.push_back("key " + key + " is missing; the program shows '" + m->fallback + "'");
            continue;
        }
        // Catches escapes that are well formed but read differently. "\x0414" means byte 4 and
        // then "14" here, while a decoder that takes three hex digits reads 041, the letter A, and
        // then "4".
        if (meant.count(key) != 0 && meant[key] != shown[key])
            faults.push_back("key " + key + ": the program decodes it to '" + shown[key] +
                             "', not '" + meant[key] + "'");
    }

    std::vector<std::string> screen;
    // The word for a file appears twice in this line, beside 18 fixed characters: 30 characters
    // make 78, 31 make 80.
    if (shown.count(key_of(message_file)) != 0) {
        const std::string &file = shown[key_of(message_file)];
        screen.push_back("  ZOLB c1 c2 < " + file + " > " + file);
    }
    if (shown.count(key_of(message_usage)) != 0)
        screen.push_back(shown[key_of(message_usage)]);
    for (const message *m : banner_messages) {
        if (shown.count(key_of(*m)) != 0)
            screen.push_back("ZOLB: " + shown[key_of(*m)]);
    }
    for (const std::string &line : screen) {
        if (characters(line) > line_limit)
            faults.push_back("'" + line + "' is " + std::to_string(characters(line)) +
                             " characters wide, more than " + std::to_string(line_limit));
    }

    return faults;
}
