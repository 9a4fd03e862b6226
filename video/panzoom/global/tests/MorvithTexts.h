// The English texts of the global library's string table, as its resources list them (\n a line break).
#pragma once

#include <cstdint>

namespace morvithtest {

// Supplies the expected strings that the resource tests walk row by row. Under the English setting
// each row is compared exactly with the string loaded for its identifier; under the Japanese
// setting the same rows serve as a list of identifiers, each of which must give a text that is not
// empty and differs from the English one. A new row therefore needs a string in both languages.
struct TextRow {
    uint32_t id;
    // Read as a zero-terminated string, so a row cannot express a text with a zero character
    // inside; the filter rows hold the form with "@" separators.
    const char* text;
};

// The filter rows alternate a label and its patterns, each closed by "@": "Configuration@*.fix@"
// is one label with one pattern. Spelling, double spaces and repeated patterns are part of the
// comparison, so they must follow the resources and not be tidied. Row 503 contains a real
// backslash, not a line break. The gaps between identifiers matter too: the tests expect 310 to
// load as an empty text.
inline constexpr TextRow kEnglishTexts[] = {
    {300, "All Image "
          "Files@*.bmp;*.jpg;*.jpeg;*.tga;*.psd;*.jng;*.koa;*.jng;*.iff;*.lbm;*.png;*.tif;*.tiff;*.mng;*.pcd;"
          "*.pcx;@Bitmap Files (.bmp)@*.bmp@JPEG Files (.jpg, .jpeg)@*.jpg;*.jpeg;@Targa Files "
          "(.tga)@*.tga@Dapplor Files (.psd)@*.psd@JPEG Network Graphic Files (.jng)@*.jng;@Portable Network "
          "Graphics Files (.png)@*.png;@Tagged Image File Format (.tif, .tiff)@*.tif;*.tiff;@Amiga IFF "
          "Format (.iff, .lbm)@*.iff;*.lbm;@Multiple Network Graphic Files (.mng)@*.mng;@Kodak PhotoCD Files "
          "(.pcd)@*.pcd;@PCX Bitmap Format (.pcx)@*.pcx;@"},
    {301, "Select Background Image"},
    {302, "Select Background Color"},
    {303, "Select Backside Image"},
    {304, "Key Color"},
    {305, "Configuration@*.fix@"},
    {306, "Select Settings File"},
    {307, "Video (*.AVI)@*.avi@"},
    {308, "Background Options"},
    {309, "Select Background Video"},
    {312, "Settings: "},
    {313, "Text Input"},
    {320, "Background"},
    {321, "Light"},
    {322, "Shadow"},
    {323, "Tilting"},
    {324, "Info"},
    {325, "General"},
    {326, "Keyframes"},
    {327, "Presets"},
    {401, "Initialization failed."},
    {402, "Invalid display mode.\nPlease change the display mode to 1024x768 by 32bits or higher."},
    {403, "Initialization Error.\nPlease check the display drivers and the installed DirectX version."},
    {404, "Memory allocation failed."},
    {406, "The key frame value must be from 0 to %d."},
    {407, "The transition degree must be from 0 to 100."},
    {410, "Not enough offscreen memory available to render the effect.\nPlease lower desktop resolution or "
          "the size or number of bitmaps used."},
    {411, "The default configuration will be used\nbecause the configuration data is invalid.\nPlease "
          "restart the video editing application"},
    {412, "Another instance of Vantrel Demo is active."},
    {413, "This transition has not been installed for the running operating system."},
    {415, "Initialization Error.\nPlease check the display drivers and the OpenGL installation."},
    {416, "The file can not be used because it contains incompatible data.\nOnly files saved with this "
          "effect can be used."},
    {418, "Can't initialize selected 3D renderer!"},
    {425, "Could not initialize application"},
    {426, "Could not find any exporter plugin"},
    {428, "Could not access the plugin"},
    {429, "Could not free the plugin"},
    {501, "Could not load bitmap file."},
    {502, "The maximum image size allowed is 1024x1024."},
    {503, "Image is too large, use a smaller\\image or lower desktop resolution."},
    {504, "Invalid image format."},
    {505, "Could not load X3D 3D object file."},
    {506, "Could not load AVI file."},
    {507, "Effect engine out of memory.\nSome effect objects can not be rendered."},
    {508, "Could not load image file.  Default image will be used instead. \n(%s)"},
    {509, "Could not load vzp file"},
    {510, "Could not save vzp file"},
    {511, "Parts of the vzp file contained invalid data that has not been added to the project"},
    {512, "Parts of the vzp file could not be saved"},
    {513, "Error accessing the video format preset file"},
    {514, "This is an unsupported image size.  Supported image sizes are between %i x %i and %i x %i.\n The "
          "default image will be used instead."},
    {515, "Effect Configuration is Full.  Keyframes cannot be added or modified"},
    {516, "Could not launch Vantrel"},
    {517, "The Vantrel plugin has generated an error"},
    {550, "Delete setting \"%s\" ?"},
    {551, "Overwrite setting \"%s\" ?"},
    {552, "Maximum number of keyframes (%d) reached"},
};

} // namespace morvithtest
