// A private folder for one test.
#pragma once

#include <string>
#include <vector>

namespace TestSupport
{
// Made with mkdtemp under $TMPDIR (else /tmp), removed with everything in it.
class CTempFolder
{
public:
    explicit CTempFolder(const std::string& prefix = "quillex-test");
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // The names directly inside, sorted.
    std::vector<std::string> Names() const;
    // Writes a file inside (missing folders are made); answers its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

// Writes the bytes to path, creating its missing folders.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
} // namespace TestSupport
