// The language table: one constant row per language, in the order the author is offered them.
#include "dvd/session/streams/LanguageTable.h"

#include <stdexcept>

namespace {

// clang-format off
constexpr LanguageEntry kLanguages[LanguageTable::kCount] = {
    {0x6162, "Abkhazian"}, // ab
    {0x6161, "Afar"}, // aa
    {0x6166, "Afrikaans"}, // af
    {0x7371, "Albanian"}, // sq
    {0x616D, "Amharic"}, // am
    {0x6172, "Arabian"}, // ar
    {0x6879, "Armenian"}, // hy
    {0x6173, "Assamese"}, // as
    {0x6179, "Aymara"}, // ay
    {0x617A, "Azerbajani"}, // az
    {0x6261, "Bashkir"}, // ba
    {0x6575, "Basque"}, // eu
    {0x626E, "Bengali"}, // bn
    {0x647A, "Bhutani"}, // dz
    {0x6268, "Bihari"}, // bh
    {0x6269, "Bislama"}, // bi
    {0x6272, "Breton"}, // br
    {0x6267, "Bulgarian"}, // bg
    {0x6D79, "Burmese"}, // my
    {0x6265, "Byelorussian"}, // be
    {0x6B6D, "Cambodian"}, // km
    {0x6361, "Catalan"}, // ca
    {0x7A68, "Chinese"}, // zh
    {0x636F, "Corsican"}, // co
    {0x6872, "Croatian"}, // hr
    {0x6373, "Czech"}, // cs
    {0x6461, "Danish"}, // da
    {0x6E6C, "Dutch"}, // nl
    {0x656E, "English"}, // en
    {0x656F, "Esperanto"}, // eo
    {0x6574, "Estonian"}, // et
    {0x666F, "Faroese"}, // fo
    {0x666A, "Fiji"}, // fj
    {0x6669, "Finnish"}, // fi
    {0x6672, "French"}, // fr
    {0x6679, "Frisian"}, // fy
    {0x676C, "Galician"}, // gl
    {0x6B61, "Georgian"}, // ka
    {0x6465, "German"}, // de
    {0x656C, "Greek"}, // el
    {0x6B6C, "Greenlandic"}, // kl
    {0x676E, "Guarani"}, // gn
    {0x6775, "Gujarati"}, // gu
    {0x6861, "Hausa"}, // ha
    {0x6977, "Hebrew"}, // iw
    {0x6869, "Hindi"}, // hi
    {0x6875, "Hungarian"}, // hu
    {0x6973, "Icelandic"}, // is
    {0x696E, "Indonesian"}, // in
    {0x6961, "Interlingua"}, // ia
    {0x6965, "Interlingue"}, // ie
    {0x696B, "Inupiak"}, // ik
    {0x6761, "Irish"}, // ga
    {0x6974, "Italian"}, // it
    {0x6A61, "Japanese"}, // ja
    {0x6A76, "Javanese"}, // jv
    {0x6B6E, "Kannada"}, // kn
    {0x6B73, "Kashmiri"}, // ks
    {0x6B6B, "Kazakh"}, // kk
    {0x7277, "Kinyarwanda"}, // rw
    {0x6B79, "Kirghiz"}, // ky
    {0x726E, "Kirundi"}, // rn
    {0x6B6F, "Korean"}, // ko
    {0x6B75, "Kurdish"}, // ku
    {0x6C6F, "Laotian"}, // lo
    {0x6C61, "Latin"}, // la
    {0x6C76, "Latvian, Lettish"}, // lv
    {0x6C6E, "Lingala"}, // ln
    {0x6C74, "Lithuanian"}, // lt
    {0x6D6B, "Macedonian"}, // mk
    {0x6D67, "Malagasy"}, // mg
    {0x6D73, "Malay"}, // ms
    {0x6D6C, "Malayalam"}, // ml
    {0x6D74, "Maltese"}, // mt
    {0x6D69, "Maori"}, // mi
    {0x6D72, "Marathi"}, // mr
    {0x6D6F, "Moldavian"}, // mo
    {0x6D6E, "Mongolian"}, // mn
    {0x6E61, "Nauru"}, // na
    {0x6E65, "Nepali"}, // ne
    {0x6E6F, "Norwegian"}, // no
    {0x6F63, "Occitan"}, // oc
    {0x6F72, "Oriya"}, // or
    {0x6F6D, "Oromo (Afan)"}, // om
    {0x7073, "Pashto, Pushto"}, // ps
    {0x6661, "Persian"}, // fa
    {0x706C, "Polish"}, // pl
    {0x7074, "Portuguese"}, // pt
    {0x7061, "Punjabi"}, // pa
    {0x7175, "Quechua"}, // qu
    {0x726D, "Rhaeto-Romance"}, // rm
    {0x726F, "Romanian"}, // ro
    {0x7275, "Russian"}, // ru
    {0x736D, "Samoan"}, // sm
    {0x7367, "Sangho"}, // sg
    {0x7361, "Sanskrit"}, // sa
    {0x6764, "Scots Gaelic"}, // gd
    {0x7372, "Serbian"}, // sr
    {0x7368, "Serbo-Croatian"}, // sh
    {0x7374, "Sesotho"}, // st
    {0x746E, "Setsuana"}, // tn
    {0x736E, "Shona"}, // sn
    {0x7364, "Sindhi"}, // sd
    {0x7369, "Singhalese"}, // si
    {0x7373, "Siswati"}, // ss
    {0x736B, "Slovak"}, // sk
    {0x736C, "Slovenian"}, // sl
    {0x736F, "Somali"}, // so
    {0x6573, "Spanish"}, // es
    {0x7377, "Suahili"}, // sw
    {0x7375, "Sudanese"}, // su
    {0x7376, "Swedish"}, // sv
    {0x746C, "Tagalog"}, // tl
    {0x7467, "Tajik"}, // tg
    {0x7461, "Tamil"}, // ta
    {0x7474, "Tatar"}, // tt
    {0x7465, "Telugu"}, // te
    {0x7468, "Thai"}, // th
    {0x626F, "Tibetan"}, // bo
    {0x7469, "Tigrinya"}, // ti
    {0x746F, "Tonga"}, // to
    {0x7473, "Tsonga"}, // ts
    {0x7472, "Turkish"}, // tr
    {0x746B, "Turkmen"}, // tk
    {0x7477, "Twi"}, // tw
    {0x756B, "Ukrainian"}, // uk
    {0x7572, "Urdu"}, // ur
    {0x757A, "Uzbek"}, // uz
    {0x7669, "Vietnamese"}, // vi
    {0x766F, "Volap\x9F" "k"}, // vo
    {0x6379, "Welsh"}, // cy
    {0x776F, "Wolof"}, // wo
    {0x7868, "Xhosa"}, // xh
    {0x6A69, "Yiddish"}, // ji
    {0x796F, "Yoruba"}, // yo
    {0x7A75, "Zulu"}, // zu
};
// clang-format on

const LanguageEntry& LanguageTableRow(uint32_t index) {
    if (index >= LanguageTable::kCount) throw std::out_of_range("Illegal Language index");
    return kLanguages[index];
}

} // namespace

namespace LanguageTable {

const LanguageEntry* Get() {
    return kLanguages;
}

uint32_t Count() {
    return kCount;
}

uint16_t CodeAt(uint32_t index) {
    return LanguageTableRow(index).code;
}

void NameAt(uint32_t index, std::string& name) {
    name = LanguageTableRow(index).name;
}

uint32_t IndexOfCode(uint16_t code) {
    for (uint32_t i = 0; i < kCount; ++i) {
        if (kLanguages[i].code == code) return i;
    }
    throw std::range_error("Illegal Language");
}

} // namespace LanguageTable
