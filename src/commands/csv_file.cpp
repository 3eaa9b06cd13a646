/*
 * Writes CSV records by appending to a string, and reads them by cutting the incoming bytes into
 * lines and giving libcsv one line at a time. feed() holds an unfinished line in line_ until its
 * \n arrives; take_line() then checks the limits, converts the line if needed and parses it.
 * libcsv calls back into the reader, which gathers fields_ and hands each ended row to the handler
 * before feed() or finish() returns. The first failure sets stop_, and nothing is parsed after it.
 */
#include "commands/csv_file.h"

#include <csv.h>

#include "sjis/shift_jis.h"

namespace {

bool needs_quotes(std::string_view field)
{
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void append_field(std::string& out, std::string_view field)
{
    if (!needs_quotes(field)) {
        out += field;
        return;
    }
    // Quoted, each quote doubled: at most twice the field and the two quotes.
    size_t at = out.size();
    // For a"b (3 bytes) this makes room for 8; csv_write returns 6, the length of "a""b", and the
    // second resize cuts off the rest.
    out.resize(at + 2 * field.size() + 2);
    out.resize(at + csv_write(out.data() + at, out.size() - at, field.data(), field.size()));
}

int no_spaces(unsigned char) { return 0; }

bool is_blank_line(std::string_view line) { return line == "\n" || line == "\r\n"; }

bool is_ascii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

constexpr char formula_starts[] = "=+-@\t\r";

// Apostrophes, then a character a spreadsheet starts a formula with.
bool is_apostrophes_then_formula(std::string_view text)
{
    // ''=1 gives 2 and =1 gives 0, both true; 'tis is false at its t. An empty text or apostrophes
    // alone give npos, so they are never guarded.
    size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos &&
           std::string_view(formula_starts).find(text[first]) != std::string_view::npos;
}

}  // namespace

void append_csv_row(std::string& out, const std::vector<std::string_view>& fields)
{
    for (size_t i = 0; i < fields.size(); i++) {
        if (i > 0) out += ',';
        append_field(out, fields[i]);
    }
    out += "\r\n";
}

std::string guarded_cell(std::string_view text)
{
    if (!is_apostrophes_then_formula(text)) return std::string(text);
    // Appended, not "'" + text: GCC 12's -Wrestrict takes that for an
    // overlapping copy once inlined (its bug 105329).
    std::string guarded(1, '\'');
    guarded += text;
    return guarded;
}

// The result points into cell's own bytes, so it must not outlive them.
std::string_view unguarded_cell(std::string_view cell)
{
    if (cell.starts_with('\'') && is_apostrophes_then_formula(cell)) cell.remove_prefix(1);
    return cell;
}

CsvReader::CsvReader(CsvLimits limits, RowHandler on_row, CsvText text)
    : limits_(limits), on_row_(std::move(on_row)), text_(text), parser_(new csv_parser)
{
    // Strict mode makes a stray quote stop csv_parse early; CSV_STRICT_FINI makes csv_fini fail on
    // a quoted field still open.
    csv_init(parser_, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_space_func(parser_, no_spaces);
}

CsvReader::~CsvReader()
{
    csv_free(parser_);
    delete parser_;
}

void CsvReader::end_of_field(void* data, size_t size, void* context)
{
    static_cast<CsvReader*>(context)->fields_.emplace_back(static_cast<const char*>(data), size);
}

void CsvReader::end_of_row(int, void* context)
{
    auto* reader = static_cast<CsvReader*>(context);
    CsvRow row{reader->row_line_, std::move(reader->fields_), reader->text_ == CsvText::cp932};
    // A moved-from vector has no promised content, so it is cleared before the next record's
    // fields come in.
    reader->fields_.clear();
    reader->row_open_ = false;
    reader->record_bytes_ = 0;
    reader->on_row_(std::move(row));
}

// A line in UTF-8: decides the text if it is still open, and converts a
// CP932 line.
void CsvReader::decode_line()
{
    // ASCII lines leave the choice open, as they read the same either way. Once made, the choice
    // holds for all later lines.
    if (text_ == CsvText::utf8_or_cp932 && !is_ascii(line_))
        text_ = is_utf8(line_) ? CsvText::utf8 : CsvText::cp932;
    if (text_ == CsvText::cp932) line_ = decode_cp932(line_).utf8;
}

// Fed a line at a time, so that each record knows the line it starts on (a
// quoted field may run over several).
bool CsvReader::take_line()
{
    lines_++;
    if (lines_ == 1 && line_.starts_with(utf8_byte_order_mark)) {
        line_.erase(0, utf8_byte_order_mark.size());
        if (text_ == CsvText::utf8_or_cp932) text_ = CsvText::utf8;
    }
    if (limits_.most_lines >= 0 && lines_ > limits_.most_lines) {
        stop_ = CsvStop::too_many_lines;
        stop_line_ = lines_;
        return false;
    }
    if (!row_open_ && !is_blank_line(line_)) {
        row_line_ = lines_;
        row_open_ = true;
    }
    // Counted before decode_line(), so the limit applies to the bytes as they came, not to their
    // UTF-8 form.
    if (row_open_) record_bytes_ += line_.size();
    if (record_bytes_ > limits_.longest_record) {
        stop_ = CsvStop::record_too_long;
        stop_line_ = row_line_;
        return false;
    }
    decode_line();
    // A count short of the line's size means a parse error. Rows that end here reset row_open_ and
    // record_bytes_ through end_of_row.
    if (csv_parse(parser_, line_.data(), line_.size(), end_of_field, end_of_row, this) !=
        line_.size()) {
        stop_ = CsvStop::not_csv;
        stop_line_ = lines_;
        return false;
    }
    line_.clear();
    return true;
}

bool CsvReader::feed(std::string_view bytes)
{
    while (stop_ == CsvStop::none && !bytes.empty()) {
        size_t end = bytes.find('\n');
        size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
        line_.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
        if (end != std::string_view::npos) {
            take_line();
        } else if (record_bytes_ + line_.size() > limits_.longest_record) {
            // A line without its end yet is held whole: it may not grow past the limit either.
            stop_ = CsvStop::record_too_long;
            // The held line is not in lines_ yet, hence the + 1 when it would start a record.
            stop_line_ = row_open_ ? row_line_ : lines_ + 1;
        }
    }
    return stop_ == CsvStop::none;
}

bool CsvReader::finish()
{
    if (stop_ == CsvStop::none && !line_.empty()) take_line();
    // csv_fini hands over the last field and row through the same callbacks.
    if (stop_ == CsvStop::none && csv_fini(parser_, end_of_field, end_of_row, this) != 0) {
        stop_ = CsvStop::not_csv;
        stop_line_ = row_line_;
    }
    return stop_ == CsvStop::none;
}

CsvTable read_csv(std::string_view text)
{
    CsvTable table;
    CsvReader reader(no_csv_limits, [&](CsvRow&& row) { table.rows.push_back(std::move(row)); });
    // After a failed feed() finish() is skipped; rows read before the error stay in the table.
    table.ok = reader.feed(text) && reader.finish();
    table.error_line = reader.stop_line();
    return table;
}
