#include "WordLists.h"

#include <QByteArrayList>

namespace WordLists {

QByteArray badWords() {
    // A short list for development: enough to see the filter work on names
    // and chat lines, in the three languages and with the usual app names.
    static const QByteArrayList words = {
        "fuck",    "fuk",    "sh1t",   "shit",     "bitch",  "b1tch",  "dick",     "pussy",
        "whore",   "slut",   "puta",   "puto",     "mierda", "pendej", "cabron",   "verga",
        "caralho", "porra",  "buceta", "viado",    "foder",  "nude",   "naked",    "desnud",
        "pelad",   "showme", "skype",  "whatsapp", "snapch", "kik",    "telegram", "instagr",
        "hotmail", "gmail",  "www.",   ".com",
    };
    return words.join(',');
}

QByteArray isoCodes() {
    return QByteArrayLiteral(
        "iq,sa,cg,eg,eh,gh,ir,in,jo,jm,mk,mm,sa,ng,af,kw,qa,ye,bh,ps,dz,tr,lk,pk,om,sy");
}

} // namespace WordLists
