#include "platform/json/Json.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>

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
//
// Each open container is built in a frame of its own and moved whole into its parent when it
// closes. An object's members gather in a plain vector until then: the value model's object is
// a vector of pairs with a const key, which regrows by copying every member (and everything
// below it) and finds a key by scanning, so filling it member by member costs quadratic time
// in the number of keys. The finished object is made once, at its final size.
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

    // After an event: true when it completed the value (root holds it).
    bool isComplete() const { return m_frames.empty(); }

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

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t &key) override
    {
        m_frames.back().pendingKey = std::move(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string &,
                     const nlohmann::detail::exception &exception) override
    {
        // The parser counts the offending byte as read.
        error.emplace(position > 0 ? position - 1 : 0, QString::fromUtf8(exception.what()));
        return false;
    }

private:
    // Objects up to this many members find a repeated key by scanning; larger ones index
    // their keys.
    static constexpr std::size_t scannedMemberCount = 16;

    struct Frame {
        bool isObject = false;
        Value array; // the array being filled
        std::vector<std::pair<std::string, Value>> members;
        std::unordered_map<std::string_view, std::size_t> memberIndex; // keys in members
        std::string pendingKey;

        // A repeated key keeps its first place and takes the last value, as the value
        // model's own member access does.
        void addMember(Value &&value)
        {
            if (const std::optional<std::size_t> index = indexOf(pendingKey)) {
                members[*index].second = std::move(value);
                return;
            }
            makeRoomForMember();
            members.emplace_back(std::move(pendingKey), std::move(value));
            if (isIndexed())
                memberIndex.emplace(members.back().first, members.size() - 1);
        }

        bool isIndexed() const { return members.size() >= scannedMemberCount; }

        std::optional<std::size_t> indexOf(const std::string &key) const
        {
            if (isIndexed()) {
                const auto found = memberIndex.find(key);
                return found == memberIndex.end() ? std::nullopt : std::optional(found->second);
            }
            for (std::size_t index = 0; index < members.size(); ++index) {
                if (members[index].first == key)
                    return index;
            }
            return std::nullopt;
        }

        // The index holds views of the keys' bytes, which move (short keys live inside their
        // strings) when the vector regrows: it regrows here, never inside emplace_back, and
        // the index is made anew.
        void makeRoomForMember()
        {
            const bool regrows = members.size() == members.capacity();
            if (regrows)
                members.reserve(std::max<std::size_t>(members.capacity() * 2, 8));
            if (members.size() + 1 < scannedMemberCount || (!regrows && !memberIndex.empty()))
                return;
            memberIndex.clear();
            memberIndex.reserve(members.capacity());
            for (std::size_t index = 0; index < members.size(); ++index)
                memberIndex.emplace(members[index].first, index);
        }

        Value finished()
        {
            if (!isObject)
                return std::move(array);
            Value object(Value::value_t::object);
            auto &map = object.get_ref<Value::object_t &>();
            map.reserve(members.size());
            for (auto &[key, value] : members)
                map.emplace_back(std::move(key), std::move(value));
            return object;
        }
    };

    bool add(Value &&value)
    {
        if (m_frames.empty()) {
            root = std::move(value);
            return true;
        }
        Frame &frame = m_frames.back();
        if (frame.isObject)
            frame.addMember(std::move(value));
        else
            frame.array.push_back(std::move(value));
        return true;
    }

    bool addNumber(Value &&number)
    {
        if (m_numberTokens)
            return add(numberTextValue(m_numberTokens->next()));
        return add(std::move(number));
    }

    bool open(bool isObject)
    {
        if (int(m_frames.size()) >= m_maxDepth) {
            tooDeep = true;
            return false;
        }
        Frame &frame = m_frames.emplace_back();
        frame.isObject = isObject;
        if (!isObject)
            frame.array = Value(Value::value_t::array);
        return true;
    }

    bool close()
    {
        Value value = m_frames.back().finished();
        m_frames.pop_back();
        return add(std::move(value));
    }

    int m_maxDepth;
    std::optional<NumberTokenScanner> m_numberTokens; // when number text is kept
    // The containers still open, outermost first.
    std::deque<Frame> m_frames;
};

// Runs the parser over the bytes with the handler.
template <typename Handler> bool parseEvents(QByteArrayView bytes, Handler &handler)
{
    static constexpr char nothing[] = "";
    const char *begin = bytes.isEmpty() ? nothing : bytes.data();
    const char *end = begin + bytes.size();
    return Value::sax_parse(begin, end, &handler, nlohmann::detail::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
}

// Throws what a finished parse with the handler found wrong.
template <typename Handler>
void throwParseFailure(QByteArrayView bytes, const Handler &handler, bool parsed, int maxDepth)
{
    if (handler.tooDeep) {
        throw JsonParseError(positionBeyondDepth(bytes, maxDepth),
                             QStringLiteral("Nesting deeper than %1 levels").arg(maxDepth));
    }
    if (handler.error)
        throw *handler.error;
    if (!parsed)
        throw JsonParseError(std::size_t(bytes.size()), QStringLiteral("Malformed JSON"));
}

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
    throwParseFailure(bytes, builder, parseEvents(bytes, builder), options.maxDepth);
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
