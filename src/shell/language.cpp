/*
 * Loads the interface texts for the configured language from a tab-separated file in the data
 * folder into configform().langlist, indexed by line position. langtext answers lookups from that
 * list. When the file lacks a number or leaves its text empty, langtext falls back to a compiled
 * table of German, English and Spanish texts. A file that cannot be read ends in fatalError, with
 * one message for an unwritable data folder and another for a missing or empty file. Both the file
 * choice and the table choice follow the same language setting: 1 is German, 3 is Spanish, and any
 * other value is English.
 */
#include "shell/language.h"
#include "shell/datafolder.h"
#include "shell/fatalerror.h"
#include "shell/holders.h"
#include "shell/textfile.h"

#include <QDir>

namespace zvt {
namespace {
// builtInText splits the setting the same way (1, 3, everything else), so a language added here
// needs a matching case there.
QString languageFileName(int setting)
{
    switch (setting) {
    case 1:
        return QStringLiteral("german.lan");
    case 3:
        return QStringLiteral("spanish.lan");
    default:
        // 2, and whatever a hand-edited settings file may hold.
        return QStringLiteral("english.lan");
    }
}

// The text of one line: the field between the first and the second TAB.
// A line without a TAB still takes its number, with an empty text.
QString textField(const QString &line)
{
    // Worked cases: "7\tSTART\tnote" gives "START"; "7\tSTART" gives "START", taken up to the
    // line's end; "7" gives an empty text, which langtext treats like a missing line.
    const int first = line.indexOf(QLatin1Char('\t'));
    if (first < 0)
        return QString();
    // The search resumes just after the first TAB. Without a second TAB the text runs to the end
    // of the line, so a trailing column is optional.
    const int second = line.indexOf(QLatin1Char('\t'), first + 1);
    return second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
}
}

void loadlanguage()
{
    ConfigForm &cf = configform();
    // The file's texts follow the language read here. builtInText, however, reads the setting on
    // each call. After the setting changes and before a new load, file texts and fallback texts
    // can therefore be in different languages.
    const QString file = languageFileName(cf.setupdata.intValue(setting::Language));
    QStringList texts{QStringLiteral("HEADER")};
    // langlist is cut to the header entry before reading. If the load fails and fatalError
    // returns, no texts of an earlier language remain, and every langtext call falls back to the
    // built-in table.
    cf.langlist = texts;

    const TextReadResult r = readTextLines(dataPath(file));
    // A file without even its header line is as broken as a missing one.
    if (!r.ok || r.lines.isEmpty()) {
        // The shipped files could not be installed: the folder is the fault,
        // not the installation.
        if (!dataFolderWritable()) {
            // The unwritable-folder message is checked first and ends the branch with a return, so
            // each failed call shows exactly one of the two messages.
            fatalError(QStringLiteral("ZVT - data folder cannot be written"),
                       QStringLiteral("The program cannot write to its data folder \"%1\".\n"
                                      "It keeps its settings, driver list and language files there and "
                                      "cannot run without it. Check that the folder exists, that your user "
                                      "may write to it and that the disk is not full, then start the program "
                                      "again.")
                           .arg(QDir::toNativeSeparators(dataFolder())));
            return;
        }
        // r.ok can only be true here when the file yielded no lines, hence the fixed reason.
        // Otherwise the reader's own error text is shown.
        const QString reason = r.ok ? QStringLiteral("The file is empty.") : r.error;
        // %1 is the file name, %2 the data folder in native separators, and %3 the reason chosen
        // above.
        fatalError(QStringLiteral("ZVT - language file missing"),
                   QStringLiteral("The language file \"%1\" cannot be read from the folder \"%2\".\n%3\n"
                                  "The program cannot run without it and ends now. "
                                  "Reinstall the program to restore the language files.")
                       .arg(file, QDir::toNativeSeparators(dataFolder()), reason));
        return;
    }
    // The file's first line is its header and is never read; the fixed "HEADER" entry takes its
    // place. So line i of the file becomes langlist[i] and langtext(i). What precedes the first
    // TAB is not checked, so a file with one line missing shifts every later text down by one
    // number.
    for (int i = 1; i < r.lines.size(); ++i)
        texts.append(textField(r.lines.at(i)));
    // The list is assigned only once it is complete, so langlist never holds a partly read file.
    cf.langlist = texts;
}

namespace {
// Texts newer than the language files of older installations, in German,
// English and Spanish: a file that lacks one falls back to its language here.
struct BuiltInText {
    // The langtext index this entry answers for when the loaded file has no text at that index.
    int number;
    const char *german;
    const char *english;
    const char *spanish;
};
// builtInText searches the entries in order and the first with a matching number wins, so a number
// listed twice would only ever give its first texts. Texts containing %1, %2 and so on are filled
// in by callers through QString::arg. The three translations of one entry therefore need the same
// placeholders, or an argument would land in the wrong place in one language.
constexpr BuiltInText kBuiltIn[] = {
    {94, "DIE CU ANTWORTET NICHT. BITTE STROM UND KABEL PR\u00dcFEN: DAS RENNEN GEHT WEITER, SOBALD SIE ANTWORTET.",
     "THE CU IS NOT ANSWERING. CHECK ITS POWER AND CABLE: THE RACE GOES ON AS SOON AS IT ANSWERS.",
     "LA CU NO RESPONDE. COMPRUEBE LA ALIMENTACI\u00d3N Y EL CABLE: LA CARRERA SIGUE EN CUANTO RESPONDA."},
    {95, "DIE VERBINDUNG ZUR CU IST UNTERBROCHEN. DAS PROGRAMM VERBINDET NEU: DAS RENNEN GEHT WEITER, SOBALD DIE CU "
         "ANTWORTET.",
     "THE CONNECTION TO THE CU IS LOST. THE PROGRAM IS RECONNECTING: THE RACE GOES ON AS SOON AS THE CU ANSWERS.",
     "SE HA PERDIDO LA CONEXI\u00d3N CON LA CU. EL PROGRAMA SE EST\u00c1 RECONECTANDO: LA CARRERA SIGUE EN CUANTO "
     "LA CU RESPONDA."},
    {96, "JA", "YES", "S\u00cd"},
    {97, "NEIN", "NO", "NO"},
    {98, "EIN RENNEN L\u00c4UFT. DAS PROGRAMM BEENDEN? DAS RENNEN BLEIBT ERHALTEN UND KANN BEIM N\u00c4CHSTEN START FORTGESETZT WERDEN.",
     "A RACE IS RUNNING. CLOSE THE PROGRAM? THE RACE IS KEPT AND CAN BE RESUMED AT THE NEXT START.",
     "HAY UNA CARRERA EN CURSO. \u00bfCERRAR EL PROGRAMA? LA CARRERA SE GUARDA Y PUEDE REANUDARSE AL VOLVER A ABRIRLO."},
    {99, "FAHRER \"%1\" AUS DER LISTE L\u00d6SCHEN?", "DELETE DRIVER \"%1\" FROM THE LIST?",
     "\u00bfBORRAR AL PILOTO \"%1\" DE LA LISTA?"},
    {100, "KEINE CU GEFUNDEN", "NO CU FOUND", "NO SE ENCONTR\u00d3 NINGUNA CU"},
    {101, "AN COM1 BIS COM16 HAT KEINE CU GEANTWORTET. IST DIE CU EINGESCHALTET UND IHR KABEL EINGESTECKT? "
          "DANN IM TECHNIK-MEN\u00dc UNTER CONTROL UNIT NEU SUCHEN. OHNE BAHN L\u00c4SST SICH DAS PROGRAMM IM "
          "PROBEMODUS AUSPROBIEREN (ZVT_TRYIT=1, SIEHE README).",
     "NO CU ANSWERED ON COM1 TO COM16. IS THE CU SWITCHED ON AND ITS CABLE PLUGGED IN? THEN SEARCH AGAIN IN "
     "TECH MENU, CONTROL UNIT. TO TRY THE PROGRAM WITHOUT A TRACK, START IT IN TRY-IT MODE (ZVT_TRYIT=1, SEE "
     "THE README).",
     "NINGUNA CU RESPONDI\u00d3 EN COM1 A COM16. \u00bfEST\u00c1 LA CU ENCENDIDA Y SU CABLE CONECTADO? "
     "LUEGO BUSQUE DE NUEVO EN MEN\u00da T\u00c9CNICO, CONTROL UNIT. PARA PROBAR EL PROGRAMA SIN PISTA, "
     "\u00c1BRALO EN MODO DE PRUEBA (ZVT_TRYIT=1, VEA EL README)."},
    {102, "KEINE CU VERBUNDEN: ES WERDEN KEINE RUNDEN GEZ\u00c4HLT. RENNEN TROTZDEM STARTEN?",
     "NO CU IS CONNECTED: NO LAP WILL BE COUNTED. START THE RACE ANYWAY?",
     "NO HAY NINGUNA CU CONECTADA: NO SE CONTAR\u00c1 NINGUNA VUELTA. \u00bfEMPEZAR LA CARRERA IGUALMENTE?"},
    {103, "KEINE CU", "NO CU", "SIN CU"},
    {104, "EIN RENNEN WURDE UNTERBROCHEN: %1, GESTARTET %2, RUNDE %3, RENNZEIT %4. AN DIESER STELLE FORTSETZEN ODER VERWERFEN (ES BLEIBT ALS UNTERBROCHEN IM ARCHIV)?",
     "A RACE WAS CUT OFF: %1, STARTED %2, LAP %3, RACE TIME %4. RESUME IT WHERE IT STOPPED, OR DISCARD IT (IT STAYS IN THE ARCHIVE AS INTERRUPTED)?",
     "UNA CARRERA QUED\u00d3 INTERRUMPIDA: %1, INICIADA %2, VUELTA %3, TIEMPO DE CARRERA %4. \u00bfREANUDARLA DONDE SE QUED\u00d3 O DESCARTARLA (QUEDA EN EL ARCHIVO COMO INTERRUMPIDA)?"},
    {105, "RENNEN FORTSETZEN",
     "RESUME RACE",
     "REANUDAR CARRERA"},
    {106, "VERWERFEN",
     "DISCARD",
     "DESCARTAR"},
    {107, "RENNARCHIV",
     "RACE ARCHIVE",
     "ARCHIVO DE CARRERAS"},
    {108, "DIESES RENNEN WIRD NICHT IM RENNARCHIV GESPEICHERT (%1). DAS RENNEN L\u00c4UFT WEITER.",
     "THIS RACE IS NOT BEING KEPT IN THE RACE ARCHIVE (%1). THE RACE GOES ON.",
     "ESTA CARRERA NO SE EST\u00c1 GUARDANDO EN EL ARCHIVO DE CARRERAS (%1). LA CARRERA SIGUE."},
    {109, "DAS RENNARCHIV WAR BESCH\u00c4DIGT. ES WURDE ALS %1 AUFBEWAHRT UND EIN NEUES ARCHIV ANGELEGT.",
     "THE RACE ARCHIVE WAS DAMAGED. IT WAS KEPT AS %1 AND A NEW ARCHIVE WAS STARTED.",
     "EL ARCHIVO DE CARRERAS ESTABA DA\u00d1ADO. SE GUARD\u00d3 COMO %1 Y SE EMPEZ\u00d3 UNO NUEVO."},
    {110, "DAS RENNARCHIV %1 STAMMT VON EINER NEUEREN PROGRAMMVERSION. ES BLEIBT UNVER\u00c4NDERT: BIS ZUM UPDATE WIRD KEIN RENNEN GESPEICHERT.",
     "THE RACE ARCHIVE %1 WAS WRITTEN BY A NEWER VERSION OF THE PROGRAM. IT IS LEFT UNCHANGED: NO RACE IS KEPT UNTIL THE PROGRAM IS UPDATED.",
     "EL ARCHIVO DE CARRERAS %1 LO ESCRIBI\u00d3 UNA VERSI\u00d3N M\u00c1S NUEVA DEL PROGRAMA. NO SE MODIFICA: NO SE GUARDAR\u00c1 NINGUNA CARRERA HASTA ACTUALIZAR EL PROGRAMA."},
    {111, "DAS RENNARCHIV %1 KANN NICHT GESCHRIEBEN WERDEN (%2). RENNEN LAUFEN WIE GEWOHNT, WERDEN ABER NICHT GESPEICHERT.",
     "THE RACE ARCHIVE %1 CANNOT BE WRITTEN (%2). RACES RUN AS USUAL BUT ARE NOT KEPT.",
     "NO SE PUEDE ESCRIBIR EL ARCHIVO DE CARRERAS %1 (%2). LAS CARRERAS FUNCIONAN COMO SIEMPRE PERO NO SE GUARDAN."},
    {112, "ERGEBNISSE",
     "RESULTS",
     "RESULTADOS"},
    {113, "VERGANGENE RENNEN: WERTUNG, RUNDENGRAFIK, EXPORT.",
     "PAST RACES: STANDINGS, LAP CHARTS, EXPORT.",
     "CARRERAS PASADAS: CLASIFICACI\u00d3N, GR\u00c1FICOS, EXPORTAR."},
    {114, "NOCH KEIN RENNEN GESPEICHERT",
     "NO RACE KEPT YET",
     "A\u00daN NO HAY CARRERAS GUARDADAS"},
    {115, "%1 RENNEN",
     "%1 RACES",
     "%1 CARRERAS"},
    {116, "SIEGER",
     "WINNER",
     "GANADOR"},
    {117, "PLATZIERUNGEN",
     "LAP CHART",
     "POSICIONES"},
    {118, "RUNDENZEITEN",
     "LAP TIMES",
     "TIEMPOS POR VUELTA"},
    {119, "EXPORT",
     "EXPORT",
     "EXPORTAR"},
    {120, "L\u00d6SCHEN",
     "DELETE",
     "BORRAR"},
    {121, "ZUR\u00dcCK",
     "BACK",
     "VOLVER"},
    {122, "DIESES RENNEN AUS DEM RENNARCHIV L\u00d6SCHEN?",
     "DELETE THIS RACE FROM THE RACE ARCHIVE?",
     "\u00bfBORRAR ESTA CARRERA DEL ARCHIVO DE CARRERAS?"},
    {123, "EXPORTIERT NACH %1: CSV, JSON UND EIN PDF-BLATT.",
     "EXPORTED TO %1: CSV, JSON AND A PDF SHEET.",
     "EXPORTADO A %1: CSV, JSON Y UNA HOJA PDF."},
    {124, "UNTERBROCHEN",
     "INTERRUPTED",
     "INTERRUMPIDA"},
    {125, "FAHRER",
     "DRIVERS",
     "PILOTOS"},
    {126, "RUNDEN",
     "LAPS",
     "VUELTAS"},
    {127, "ABGEBROCHEN", "ABORTED", "CANCELADA"},
    {128, "IN DEN ORDNER %1 EXPORTIEREN?",
     "EXPORT INTO %1?",
     "\u00bfEXPORTAR A LA CARPETA %1?"},
    {129, "ANDERER ORDNER",
     "OTHER FOLDER",
     "OTRA CARPETA"},
    {130, "SERIE",
     "SERIES",
     "SERIE"},
    {131, "NEU",
     "NEW",
     "NUEVA"},
    {132, "RENNEN",
     "RACES",
     "CARRERAS"},
    {133, "PUNKTE",
     "POINTS",
     "PUNTOS"},
    {134, "NEUE RENNEN Z\u00c4HLEN: JA",
     "NEW RACES JOIN: YES",
     "CARRERAS NUEVAS CUENTAN: S\u00cd"},
    {135, "NEUE RENNEN Z\u00c4HLEN: NEIN",
     "NEW RACES JOIN: NO",
     "CARRERAS NUEVAS CUENTAN: NO"},
    {136, "NOCH KEINE SERIE: NEU LEGT EINE AN.",
     "NO SERIES YET: NEW MAKES ONE.",
     "A\u00daN NO HAY SERIES: NUEVA CREA UNA."},
    {137, "DIE SERIE %1 L\u00d6SCHEN? IHRE RENNEN BLEIBEN IM RENNARCHIV.",
     "DELETE THE SERIES %1? ITS RACES STAY IN THE RACE ARCHIVE.",
     "\u00bfBORRAR LA SERIE %1? SUS CARRERAS SIGUEN EN EL ARCHIVO DE CARRERAS."},
    {138, "PUNKTE SIND GANZE ZAHLEN NACH PLATZ, MIT KOMMAS GETRENNT: 10,8,6,5,4,3",
     "POINTS ARE WHOLE NUMBERS BY PLACE, SEPARATED BY COMMAS: 10,8,6,5,4,3",
     "LOS PUNTOS SON N\u00daMEROS ENTEROS POR PUESTO, SEPARADOS POR COMAS: 10,8,6,5,4,3"},
    {139, "EINE SERIE BRAUCHT EINEN EIGENEN NAMEN.",
     "A SERIES NEEDS A NAME OF ITS OWN.",
     "UNA SERIE NECESITA UN NOMBRE PROPIO."},
    {140, "TASTATUR",
     "KEYBOARD",
     "TECLADO"},
    {141, "EIN RENNEN ANTIPPEN: ES KOMMT IN DIE SERIE ODER AUS IHR HERAUS",
     "TAP A RACE TO PUT IT INTO THE SERIES OR TAKE IT OUT",
     "TOCA UNA CARRERA PARA A\u00d1ADIRLA A LA SERIE O QUITARLA"},
    {142, "FERTIG",
     "DONE",
     "LISTO"},
    {143, "SERIE %1",
     "SERIES %1",
     "SERIE %1"},
    {144, "LIVE-TIMING",
     "LIVE TIMING",
     "CRONOMETRAJE EN VIVO"},
    {145, "DAS RENNEN LIVE AUF HANDYS, TABLETS UND FERNSEHERN IM NETZWERK.",
     "THE RACE LIVE ON PHONES, TABLETS AND TVS IN THIS NETWORK.",
     "LA CARRERA EN VIVO EN M\u00d3VILES, TABLETS Y TELEVISORES DE ESTA RED."},
    {146, "PORT",
     "PORT",
     "PUERTO"},
    {147, "ADRESSE (0.0.0.0: JEDES NETZWERK)",
     "ADDRESS (0.0.0.0: EVERY NETWORK)",
     "DIRECCI\u00d3N (0.0.0.0: TODAS LAS REDES)"},
    {148, "AUF EINEM HANDY ODER TABLET IN DIESEM NETZWERK \u00d6FFNEN:",
     "OPEN ON A PHONE OR TABLET IN THIS NETWORK:",
     "\u00c1BRELO EN UN M\u00d3VIL O TABLET DE ESTA RED:"},
    {149, "WARTEN AUF DAS N\u00c4CHSTE RENNEN",
     "WAITING FOR THE NEXT RACE",
     "ESPERANDO LA PR\u00d3XIMA CARRERA"},
    {150, "LIVE-TIMING KONNTE AUF PORT %1 NICHT STARTEN: %2",
     "LIVE TIMING COULD NOT START ON PORT %1: %2",
     "EL CRONOMETRAJE EN VIVO NO PUDO INICIARSE EN EL PUERTO %1: %2"},
    {151, "ANSAGEN",
     "ANNOUNCEMENTS",
     "ANUNCIOS"},
    {152, "STIMME",
     "VOICE",
     "VOZ"},
    {153, "TEMPO (-10 BIS 10)",
     "RATE (-10 TO 10)",
     "VELOCIDAD (-10 A 10)"},
    {154, "LAUTST\u00c4RKE (0 BIS 100)",
     "VOLUME (0 TO 100)",
     "VOLUMEN (0 A 100)"},
    {155, "RENNEN",
     "RACE",
     "CARRERA"},
    {156, "RUNDEN",
     "LAPS",
     "VUELTAS"},
    {157, "TANK",
     "FUEL",
     "GASOLINA"},
    {158, "REKORDE",
     "RECORDS",
     "R\u00c9CORDS"},
    {159, "ANSAGEN NICHT VERF\u00dcGBAR: %1",
     "ANNOUNCEMENTS NOT AVAILABLE: %1",
     "ANUNCIOS NO DISPONIBLES: %1"},
    {160, "SYSTEMSTIMME",
     "SYSTEM VOICE",
     "VOZ DEL SISTEMA"},
    {161, "ANH\u00d6REN",
     "LISTEN",
     "ESCUCHAR"},
    {162, "So klingen die Ansagen.",
     "This is how the announcements sound.",
     "As\u00ed suenan los anuncios."},
    {163, "Training",
     "Training",
     "Entrenamiento"},
    {164, "Einzelrennen",
     "Single race",
     "Carrera individual"},
    {165, "Serienrennen",
     "Serial race",
     "Carrera en serie"},
    {166, "%1, %2 Runden",
     "%1, %2 laps",
     "%1, %2 vueltas"},
    {167, "%1, eine Runde",
     "%1, one lap",
     "%1, una vuelta"},
    {168, "%1, %2 Minuten",
     "%1, %2 minutes",
     "%1, %2 minutos"},
    {169, "%1, eine Minute",
     "%1, one minute",
     "%1, un minuto"},
    {170, "%1, %2 Sekunden",
     "%1, %2 seconds",
     "%1, %2 segundos"},
    {171, "%1 f\u00fchrt",
     "%1 leads",
     "%1 lidera"},
    {172, "Schnellste Runde: %1, %2",
     "Fastest lap: %1, %2",
     "Vuelta r\u00e1pida: %1, %2"},
    {173, "Pers\u00f6nlicher Rekord f\u00fcr %1: %2",
     "Personal record for %1: %2",
     "R\u00e9cord personal de %1: %2"},
    {174, "Streckenrekord! %1, %2",
     "Track record! %1, %2",
     "\u00a1R\u00e9cord de la pista! %1, %2"},
    {175, "Letzte Runde",
     "Last lap",
     "\u00daltima vuelta"},
    {176, "Noch %1 Runden",
     "%1 laps to go",
     "Quedan %1 vueltas"},
    {177, "%1, Tank fast leer",
     "%1, fuel low",
     "%1, poca gasolina"},
    {178, "%1 ist ausgeschieden",
     "%1 is out",
     "%1 queda eliminado"},
    {179, "Verbindung zur Strecke verloren",
     "Connection to the track lost",
     "Se perdi\u00f3 la conexi\u00f3n con la pista"},
    {180, "Verbindung zur Strecke wieder da",
     "Connection to the track is back",
     "La conexi\u00f3n con la pista ha vuelto"},
    {181, "Rennen unterbrochen",
     "Race paused",
     "Carrera en pausa"},
    {182, "Rennen l\u00e4uft weiter",
     "Race resumed",
     "La carrera contin\u00faa"},
    {183, "%1 gewinnt",
     "%1 wins",
     "%1 gana"},
    {184, "Zweiter: %1",
     "Second: %1",
     "Segundo: %1"},
    {185, "Dritter: %1",
     "Third: %1",
     "Tercero: %1"},
    {186, "SPRACHAUSGABE STARTET ...",
     "STARTING THE SPEECH ENGINE ...",
     "INICIANDO LA VOZ ..."},
    {187, "Platz",
     "place",
     "puesto"},
    {188, "Fahrer",
     "driver",
     "piloto"},
    {189, "Auto",
     "car",
     "coche"},
    {190, "Regler",
     "controller",
     "mando"},
    {191, "Runden",
     "laps",
     "vueltas"},
    {192, "Gesamtzeit",
     "total time",
     "tiempo total"},
    {193, "Beste Runde",
     "best lap",
     "vuelta r\u00e1pida"},
    {194, "Nr. der besten Runde",
     "best lap number",
     "n.\u00ba de la vuelta r\u00e1pida"},
    {195, "Aus",
     "out",
     "fuera"},
    {196, "Runde",
     "lap",
     "vuelta"},
    {197, "Rundenzeit",
     "lap time",
     "tiempo de vuelta"},
    {198, "Rennzeit",
     "race time",
     "tiempo de carrera"},
    {199, "Pers\u00f6nliche Bestzeit",
     "personal best",
     "mejor vuelta personal"},
    {200, "Vermerke",
     "marks",
     "marcas"},
    {201, "Punkte",
     "points",
     "puntos"},
    {202, "Siege",
     "wins",
     "victorias"},
    {203, "Rennen",
     "races",
     "carreras"},
    {204, "ja",
     "yes",
     "s\u00ed"},
    {205, "nach Pause",
     "after pause",
     "tras la pausa"},
    {206, "CU-Uhr neu gestartet",
     "CU clock restart",
     "reloj de la CU reiniciado"},
    {207, "nach Fortsetzung",
     "after resume",
     "tras reanudar"},
    {208, "im Ziel",
     "finished",
     "en meta"},
    {209, "zu langsam",
     "too slow",
     "demasiado lento"},
    {210, "zu schnell",
     "too fast",
     "demasiado r\u00e1pido"},
    {211, "keine Zieldurchfahrt",
     "no crossing",
     "sin paso por meta"},
    {212, "SCHNELLSTE RUNDE: %1  %2, RUNDE %3",
     "FASTEST LAP: %1  %2, LAP %3",
     "VUELTA R\u00c1PIDA: %1  %2, VUELTA %3"},
    {213, "%1 Zweiter", "%1 second", "%1 segundo"},
    {214, "%1 Dritter", "%1 third", "%1 tercero"},
    {215, "PLATZIERUNGEN ALLE ... MINUTEN",
     "POSITIONS EVERY ... MINUTES",
     "POSICIONES CADA ... MINUTOS"},
    // The column titles of the results and series tables.
    {216, "PL.", "POS", "POS."},
    {217, "FAHRER", "DRIVER NAME", "PILOTO"},
    {218, "AUTO", "CAR", "COCHE"},
    {219, "RUNDEN", "LAPS", "VUELTAS"},
    {220, "ZEIT", "TIME", "TIEMPO"},
    {221, "BESTZEIT", "F. TIME", "MEJOR T."},
    {222, "IN RD.", "F. LAP", "EN V."},
    {223, "PKT.", "PTS", "PTS."},
    {224, "SIEGE", "WINS", "VICT."},
    {225, "RENNEN", "RACES", "CARRERAS"},
    {226, "DIE EINSTELLUNGEN KONNTEN NICHT IN %1 GESPEICHERT WERDEN.",
     "THE SETTINGS COULD NOT BE SAVED TO %1",
     "NO SE PUDIERON GUARDAR LOS AJUSTES EN %1."},
    // The race board: its layout option, the stand marks and the BY PLACE board.
    {227, "RENNTAFEL", "RACE BOARD", "TABLERO DE CARRERA"},
    {228, "KLASSISCH", "CLASSIC", "CLÁSICO"},
    {229, "NACH PLATZ", "BY PLACE", "POR PUESTO"},
    {230, "PAUSE", "PAUSED", "PAUSA"},
    {231, "ANGEHALTEN", "HELD", "DETENIDA"},
    {232, "DIE CU ANTWORTET NICHT", "THE CU DOES NOT ANSWER", "LA CU NO RESPONDE"},
    {233, "VERBINDUNG ZUR CU VERLOREN", "CONNECTION TO THE CU LOST", "CONEXIÓN CON LA CU PERDIDA"},
    {234, "STARTAMPEL DER CU", "CU START LIGHT", "SEMÁFORO DE LA CU"},
    {235, "RESTZEIT", "TIME LEFT", "TIEMPO RESTANTE"},
    {236, "RENNZEIT", "ELAPSED", "TIEMPO TRANSCURRIDO"},
    {237, "PERSÖNLICHER REKORD", "PERSONAL BEST", "RÉCORD PERSONAL"},
    {238, "BAHNREKORD", "TRACK RECORD", "RÉCORD DE PISTA"},
    {239, "ABSTAND", "GAP", "DIFERENCIA"},
    {240, "LETZTE", "LAST", "ÚLTIMA"},
    {241, "BESTE", "BEST", "MEJOR"},
    // The live page: its title, column titles, race states, bands and legend.
    {242, "ZVT Live-Timing", "ZVT live timing", "ZVT cronometraje en directo"},
    {243, "ID", "ID", "ID"},
    {244, "FAHRER", "DRIVER", "PILOTO"},
    {245, "TANK", "GAS", "GASOLINA"},
    {246, "WARTEN", "WAITING", "EN ESPERA"},
    {247, "L\u00c4UFT", "RUNNING", "EN CURSO"},
    {248, "BEENDET", "FINISHED", "FINALIZADA"},
    {249, "RENNEN PAUSIERT", "RACE PAUSED", "CARRERA EN PAUSA"},
    {250, "RENNEN ANGEHALTEN", "RACE HELD", "CARRERA DETENIDA"},
    {251, "VERBINDUNG VERLOREN", "CONNECTION LOST", "CONEXI\u00d3N PERDIDA"},
    {252, "letzte Aktualisierung %1", "last update %1", "\u00faltima actualizaci\u00f3n %1"},
    {253, "NOCH %1", "%1 TO GO", "FALTAN %1"},
    {254, "PR", "PB", "RP"},
    {255, "REK", "REC", "REC"},
    {256, "die beste Runde des Fahrers \u00fcberhaupt", "the driver's best ever", "la mejor vuelta hist\u00f3rica del piloto"},
    {257, "die beste Runde von allen", "the best of all", "la mejor vuelta de todos"},
    {258, "RENNLEITUNG", "RACE DIRECTOR", "DIRECCIÓN DE CARRERA"},
    {259, "RUNDE DAZU", "ADD LAP", "AÑADIR VUELTA"},
    {260, "RUNDE STREICHEN", "STRIKE LAP", "ANULAR VUELTA"},
    {261, "+5 S", "+5 S", "+5 S"},
    {262, "+10 S", "+10 S", "+10 S"},
    {263, "ZEIT +", "TIME +", "TIEMPO +"},
    {264, "-1 RUNDE", "-1 LAP", "-1 VUELTA"},
    {265, "STOP AND GO", "STOP AND GO", "STOP AND GO"},
    {266, "VERWARNUNG", "WARNING", "ADVERTENCIA"},
    {267, "DISQUALIFIZIEREN", "DISQUALIFY", "DESCALIFICAR"},
    {268, "WIEDER ZULASSEN", "REINSTATE", "READMITIR"},
    {269, "RÜCKGÄNGIG", "UNDO", "DESHACER"},
    {270, "ANNEHMEN", "ACCEPT", "ACEPTAR"},
    {271, "VERWERFEN", "DISMISS", "DESCARTAR"},
    {272, "ZURÜCK", "BACK", "VOLVER"},
    {273, "GRUND", "REASON", "MOTIVO"},
    {274, "FRÜHSTART", "JUMP START", "SALIDA FALSA"},
    {275, "PHANTOMRUNDE", "PHANTOM LAP", "VUELTA FANTASMA"},
    {276, "RUNDE NICHT GEZÄHLT", "MISSED LAP", "VUELTA NO CONTADA"},
    {277, "SPURWECHSEL", "LANE CHANGE", "CAMBIO DE CARRIL"},
    {278, "KONTAKT", "CONTACT", "CONTACTO"},
    {279, "UNSPORTLICH", "UNSPORTING", "ANTIDEPORTIVO"},
    {280, "PHANTOMRUNDE?", "PHANTOM LAP?", "¿VUELTA FANTASMA?"},
    {281, "DURCHFAHRT VERPASST?", "MISSED CROSSING?", "¿PASO NO CONTADO?"},
    {282, "VON DER BAHN?", "OFF THE TRACK?", "¿FUERA DE PISTA?"},
    {283, "ENTSCHEIDUNGEN", "DECISIONS", "DECISIONES"},
    {284, "GEZÄHLTE RUNDEN", "LAPS AS COUNTED", "VUELTAS CONTADAS"},
    {285, "NOCH KEINE ENTSCHEIDUNG", "NO DECISIONS YET", "AÚN NO HAY DECISIONES"},
    {286, "REGEL", "RULE", "REGLA"},
    {287, "PHANTOMRUNDEN STREICHEN: %1", "STRIKE PHANTOM LAPS: %1", "ANULAR VUELTAS FANTASMA: %1"},
    {288, "VERPASSTE RUNDEN ZÄHLEN: %1", "ADD MISSED LAPS: %1", "AÑADIR VUELTAS NO CONTADAS: %1"},
    {289, "FRÜHSTART: %1", "JUMP START: %1", "SALIDA FALSA: %1"},
    {290, "AUS", "OFF", "NO"},
    {291, "AN", "ON", "SÍ"},
    {292, "Strafe, %1 Sekunden, %2", "Penalty, %1 seconds, %2", "Sanción, %1 segundos, %2"},
    {293, "Rundenstrafe, %1, %2", "Lap penalty, %1, %2", "Sanción de vueltas, %1, %2"},
    {294, "Stop and Go, %1", "Stop and go, %1", "Stop and go, %1"},
    {295, "Verwarnung, %1", "Warning, %1", "Advertencia, %1"},
    {296, "%1 ist disqualifiziert", "%1 is disqualified", "%1 queda descalificado"},
    {297, "%1 ist wieder im Rennen", "%1 is back in the race", "%1 vuelve a la carrera"},
    {298, "Runde gestrichen, %1", "Lap struck, %1", "Vuelta anulada, %1"},
    {299, "Runde gezählt, %1", "Lap added, %1", "Vuelta añadida, %1"},
    {300, "Entscheidung zurückgenommen, %1", "Decision withdrawn, %1", "Decisión retirada, %1"},
    {301, "EIN AUTO WÄHLEN", "PICK A CAR", "ELIGE UN COCHE"},
    {302, "RENNEN %1", "RACE %1", "CARRERA %1"},
    {303, "MS", "MS", "MS"},
    {304, "RENNLEITUNG", "DIRECTOR", "DIRECCIÓN"},
    {305, "MARKIERTE RUNDEN", "FLAGGED LAPS", "VUELTAS MARCADAS"},
    {306, "DISQUALIFIZIERT", "DISQUALIFIED", "DESCALIFICADO"},
    {307, "ENTSCHEIDUNGEN", "DECISIONS", "DECISIONES"},
    {308, "Strafe", "Penalty", "Sanción"},
    {309, "Strafe", "penalty", "sanción"},
    {310, "Entscheidung", "decision", "decisión"},
    {311, "Grund", "reason", "motivo"},
    {312, "Von", "by", "por"},
    {313, "DAS RENNARCHIV WAR UNVOLLSTÄNDIG (ES FEHLTE %1). ES WURDE REPARIERT; DIE DATEI, WIE SIE WAR, IST ALS %2 AUFBEWAHRT.",
     "THE RACE ARCHIVE WAS INCOMPLETE (%1 MISSING). IT WAS REPAIRED; THE FILE AS IT WAS IS KEPT AS %2.",
     "EL ARCHIVO DE CARRERAS ESTABA INCOMPLETO (FALTABA %1). SE HA REPARADO; EL ARCHIVO TAL COMO ESTABA SE GUARDÓ COMO %2."},
    {314, "DAS RENNARCHIV WAR UNVOLLSTÄNDIG (ES FEHLTE %1) UND LIESS SICH NICHT REPARIEREN. ES WURDE ALS %2 AUFBEWAHRT UND EIN NEUES ARCHIV ANGELEGT.",
     "THE RACE ARCHIVE WAS INCOMPLETE (%1 MISSING) AND COULD NOT BE REPAIRED. IT WAS KEPT AS %2 AND A NEW ARCHIVE WAS STARTED.",
     "EL ARCHIVO DE CARRERAS ESTABA INCOMPLETO (FALTABA %1) Y NO SE PUDO REPARAR. SE GUARDÓ COMO %2 Y SE EMPEZÓ UNO NUEVO."},
    {315, "SCHREIBFEHLER IM RENNARCHIV: %1",
     "ARCHIVE WRITE ERRORS: %1",
     "ERRORES DE ESCRITURA EN EL ARCHIVO DE CARRERAS: %1"},
    {316, "UNVOLLSTÄNDIG", "INCOMPLETE", "INCOMPLETA"},
};

// A linear scan over the table on every call, with no caching; each match builds a new QString
// from the UTF-8 literal. The language is read from the settings at the time of the call, not at
// load time.
QString builtInText(int number)
{
    for (const BuiltInText &t : kBuiltIn) {
        if (t.number != number)
            continue;
        switch (configform().setupdata.intValue(setting::Language)) {
        case 1:
            return QString::fromUtf8(t.german);
        case 3:
            return QString::fromUtf8(t.spanish);
        default:
            return QString::fromUtf8(t.english);
        }
    }
    // Reached for any number absent from the table, such as every number below 94 and the negative
    // numbers that langtext passes on.
    return QString();
}
}

QString langtext(int number, const QString &)
{
    const QStringList &list = configform().langlist;
    // After loadlanguage, index 0 always holds the "HEADER" placeholder, so langtext(0) returns
    // that word rather than any table text.
    if (number < 0 || number >= list.size() || list.at(number).isEmpty())
        return builtInText(number);
    return list.at(number);
}
}
