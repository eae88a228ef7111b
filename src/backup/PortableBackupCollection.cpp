#include "backup/PortableBackupCollection.h"

namespace pellora {

json::Value PortableBackupCollection::toJson() const
{
    json::Value object = json::Value::object();
    object["id"] = json::uuidValue(id);
    object["title"] = json::stringValue(title);
    return object;
}

PortableBackupCollection PortableBackupCollection::fromJson(const json::Value &value)
{
    const json::JsonObjectReader reader(value);
    return {reader.uuid("id"), reader.string("title")};
}

} // namespace pellora
