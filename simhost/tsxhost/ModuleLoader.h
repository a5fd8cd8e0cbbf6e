// Loading an extension module the way the host does: dlopen, the four entry points, the
// extension record and the module's button picture.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class TsxModule {
public:
    // Loads the module at path and reads its record; null with *error set when it cannot.
    static std::unique_ptr<TsxModule> Load(const std::string& path, std::int32_t extensionId,
                                           QString* error);
    // Unloads the module (the module saves its state and destroys its windows).
    ~TsxModule();
    TsxModule(const TsxModule&) = delete;
    TsxModule& operator=(const TsxModule&) = delete;

    const std::string& Path() const { return Path_; }
    QString Name() const { return Name_; }      // from the record
    QString Author() const { return Author_; }  // from the record
    QImage Picture() const { return Picture_; } // the record's bitmap; null when it has none

    std::int32_t LeftClick() { return LeftClick_(); }
    void Deactivate() { Deactivate_(); }
    void RightClick() { RightClick_(); }

private:
    TsxModule() = default;

    std::string Path_;
    void* Handle_ = nullptr;
    QString Name_;
    QString Author_;
    QImage Picture_;
    std::int32_t (*LeftClick_)() = nullptr;
    void (*Deactivate_)() = nullptr;
    void (*RightClick_)() = nullptr;
};

// Decodes an uncompressed 8-bit device-independent bitmap (information header, palette,
// rows); null for anything else or for a size that does not fit the bytes.
QImage DecodeDib8(const std::uint8_t* bytes, std::size_t size);
