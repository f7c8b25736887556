// Placeholder translation unit so the library has a source until the service lands.
namespace halvora::sandbox { const char* version() { return "0"; } }
