#include "platform/json/Json.h"

#include <optional>

namespace pellora::json {

namespace {

// The plain scans below know only strings and a few characters outside them. This steps over
// string syntax at bytes[index]: true when the character belongs to a string (its quotes
// included; an escape also takes the character after it), false when it lies outside every
// string and the scan looks at it.
bool consumedByString(QByteArrayView bytes, qsizetype &index, bool &inString)
{
    const char character = bytes[index];
    if (inString) {
        if (character == '\\')
            ++index;
        else if (character == '"')
            inString = false;
        return true;
    }
    if (character == '"') {
        inString = true;
        return true;
    }
    return false;
}

// The offset of the bracket that opens nesting level maxDepth + 1, found by a plain scan that
// knows only strings and brackets. Used to report where an over-deep document went too far.
std::size_t positionBeyondDepth(QByteArrayView bytes, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        if (consumedByString(bytes, index, inString))
            continue;
        const char character = bytes[index];
        if (character == '[' || character == '{') {
            if (++depth > maxDepth)
                return std::size_t(index);
        } else if (character == ']' || character == '}') {
            --depth;
        }
    }
    return std::size_t(bytes.size());
}

// The number tokens of a JSON text in document order, found by a scan that knows only strings
// and the characters a number is made of. The parser reports numbers in the same order, and
// only texts it accepts are scanned, so the n-th token belongs to its n-th number event.
class NumberTokenScanner {
public:
    explicit NumberTokenScanner(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    std::string_view next()
    {
        bool inString = false;
        for (; m_at < m_bytes.size(); ++m_at) {
            if (consumedByString(m_bytes, m_at, inString))
                continue;
            const char character = m_bytes[m_at];
            if (character == '-' || (character >= '0' && character <= '9')) {
                const qsizetype start = m_at;
                while (m_at < m_bytes.size() && isNumberCharacter(m_bytes[m_at]))
                    ++m_at;
                return std::string_view(m_bytes.data() + start, std::size_t(m_at - start));
            }
        }
        return {};
    }

private:
    static bool isNumberCharacter(char character)
    {
        return (character >= '0' && character <= '9') || character == '-' || character == '+' ||
               character == '.' || character == 'e' || character == 'E';
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

// Builds the value tree from parser events, refusing nesting beyond the limit.
class TreeBuilder final : public nlohmann::json_sax<Value> {
public:
    TreeBuilder(int maxDepth, std::optional<NumberTokenScanner> numberTokens)
        : m_maxDepth(maxDepth)
        , m_numberTokens(std::move(numberTokens))
    {
    }

    Value root;
    bool tooDeep = false;
    std::optional<JsonParseError> error;

    bool null() override { return add(Value(nullptr)); }
    bool boolean(bool flag) override { return add(Value(flag)); }
    bool number_integer(number_integer_t number) override { return addNumber(Value(number)); }
    bool number_unsigned(number_unsigned_t number) override { return addNumber(Value(number)); }
    bool number_float(number_float_t number, const string_t &) override
    {
        return addNumber(Value(number));
    }
    bool string(string_t &text) override { return add(Value(std::move(text))); }
    bool binary(binary_t &) override { return false; } // never produced by the text parser

    bool start_object(std::size_t) override { return open(Value::value_t::object); }
    bool key(string_t &key) override
    {
        m_memberSlot = &(*m_open.back())[key];
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::value_t::array); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string &,
                     const nlohmann::detail::exception &exception) override
    {
        // The parser counts the offending byte as read.
        error.emplace(position > 0 ? position - 1 : 0, QString::fromUtf8(exception.what()));
        return false;
    }

private:
    // Stores a value where the parser is and returns where it now lives.
    Value *place(Value &&value)
    {
        if (m_open.empty()) {
            root = std::move(value);
            return &root;
        }
        Value &container = *m_open.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *m_memberSlot = std::move(value);
        return m_memberSlot;
    }

    bool add(Value &&value)
    {
        place(std::move(value));
        return true;
    }

    bool addNumber(Value &&number)
    {
        if (m_numberTokens)
            return add(numberTextValue(m_numberTokens->next()));
        return add(std::move(number));
    }

    bool open(Value::value_t kind)
    {
        if (int(m_open.size()) >= m_maxDepth) {
            tooDeep = true;
            return false;
        }
        m_open.push_back(place(Value(kind)));
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    int m_maxDepth;
    std::optional<NumberTokenScanner> m_numberTokens; // when number text is kept
    // The containers still open, outermost first. A parent is never changed while one of its
    // children is open, so these pointers stay valid.
    std::vector<Value *> m_open;
    Value *m_memberSlot = nullptr;
};

} // namespace

QString JsonParseError::errorDescription() const
{
    return QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
}

Value parseJson(QByteArrayView bytes, ParseOptions options)
{
    TreeBuilder builder(options.maxDepth, options.keepsNumberText
                                              ? std::optional(NumberTokenScanner(bytes))
                                              : std::nullopt);
    static constexpr char nothing[] = "";
    const char *begin = bytes.isEmpty() ? nothing : bytes.data();
    const char *end = begin + bytes.size();
    const bool parsed =
        Value::sax_parse(begin, end, &builder, nlohmann::detail::input_format_t::json,
                         /*strict=*/true, /*ignore_comments=*/false);
    if (builder.tooDeep) {
        throw JsonParseError(positionBeyondDepth(bytes, options.maxDepth),
                             QStringLiteral("Nesting deeper than %1 levels").arg(options.maxDepth));
    }
    if (builder.error)
        throw *builder.error;
    if (!parsed)
        throw JsonParseError(std::size_t(bytes.size()), QStringLiteral("Malformed JSON"));
    if (!options.allowFragments && !isValidJsonDocument(builder.root)) {
        throw JsonParseError(0, QStringLiteral("The top-level value is not an object or array"));
    }
    return std::move(builder.root);
}

Value numberTextValue(std::string_view numberText)
{
    return Value::binary(Value::binary_t::container_type(numberText.begin(), numberText.end()),
                         numberTextSubtype);
}

bool isNumberText(const Value &value)
{
    return value.is_binary() && value.get_binary().has_subtype() &&
           value.get_binary().subtype() == numberTextSubtype;
}

bool isValidJsonDocument(const Value &value)
{
    return value.is_object() || value.is_array();
}

} // namespace pellora::json
