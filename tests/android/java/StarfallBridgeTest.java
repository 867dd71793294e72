// Drives the phone host's native library on a desktop JVM: the activity
// class at the configured path records what the library sends, and the
// native entry points below call the game's bridge functions.
//
// Usage: java -Djava.library.path=DIR StarfallBridgeTest MODE ACTIVITY_CLASS
//   MODE full:    the activity has both host methods
//   MODE lacking: the activity has no umengEventAndroid
//   MODE noclass: there is no activity class at all

import java.lang.reflect.Field;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

public class StarfallBridgeTest {
    // Results of the native calls that send something.
    static final int ANSWERED_FALSE = 0;
    static final int ANSWERED_TRUE = 1;
    static final int EXCEPTION_LEFT_PENDING = 2;

    static native int trackEvent(byte[] utf8);            // umengEventTrack
    static native int sendEvent(byte[] utf8);             // umengEvent
    static native int showToast(byte[] utf8);             // doToastByJni
    static native int trackStage(int stage, int score);   // umengStageTrack
    static native int addDiamond(byte[] dataDirectory, int stored, int amount);  // UserInfo::addDiamond
    static native String startEngine();                   // the start-up hook; returns its log lines

    static int failures = 0;

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok:   " : "FAIL: ") + what);
        if (!ok) failures++;
    }

    static byte[] utf8(String text) {
        return text.getBytes(StandardCharsets.UTF_8);
    }

    @SuppressWarnings("unchecked")
    static List<String> recorded(String activity, String field) throws Exception {
        Field list = Class.forName(activity.replace('/', '.')).getField(field);
        return (List<String>) list.get(null);
    }

    public static void main(String[] args) throws Exception {
        String mode = args[0];
        String activity = args[1];
        System.loadLibrary("starfall_android_jvmtest");

        switch (mode) {
            case "full": full(activity); break;
            case "lacking": lacking(activity); break;
            case "noclass": noClass(); break;
            default: throw new IllegalArgumentException(mode);
        }
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }

    static final String[] EVENT_NAMES = {
        "main_enter", "main_new", "main_continue", "magic_shop", "mobi_back", "game_bomb", "game_color",
        "game_fresh", "game_success", "game_fail", "buy_item_bomb", "buy_item_paint", "buy_item_rainbow",
        "pause_continue", "pause_2main"};

    static void full(String activity) throws Exception {
        List<String> events = recorded(activity, "events");
        List<String> toasts = recorded(activity, "toasts");

        check(trackEvent(utf8("main_enter")) == ANSWERED_TRUE, "umengEventTrack answers the host's true");
        check(events.equals(List.of("main_enter")), "the event name arrives: " + events);
        check(trackEvent(utf8("host_says_no")) == ANSWERED_FALSE, "umengEventTrack answers the host's false");
        check(trackEvent(utf8("host_throws")) == ANSWERED_FALSE,
              "a host method that throws answers false and leaves nothing pending");

        events.clear();
        for (String name : EVENT_NAMES) check(sendEvent(utf8(name)) != EXCEPTION_LEFT_PENDING, "umengEvent " + name);
        check(events.equals(List.of(EVENT_NAMES)), "every event name arrives, in order: " + events);

        String[] texts = {
            "成功获得5颗星钻",
            "ASCII only",
            "",
            "星钻 \uD83D\uDC8E outside the Basic Multilingual Plane",  // a 4-byte UTF-8 character
            "nul\u00e9 caf\u00e9 \u20ac",
        };
        for (String text : texts) {
            toasts.clear();
            check(showToast(utf8(text)) != EXCEPTION_LEFT_PENDING, "doToastByJni \"" + text + "\"");
            check(toasts.equals(List.of(text)), "the toast arrives unchanged: " + toasts);
        }

        events.clear();
        check(trackStage(3, 12345) != EXCEPTION_LEFT_PENDING, "umengStageTrack");
        check(events.isEmpty(), "umengStageTrack sends nothing to the host");

        Path data = Files.createTempDirectory("starfall-jvm-");
        toasts.clear();
        check(addDiamond(utf8(data.toString()), 10, 5) == 15, "addDiamond(5) with 10 stored leaves 15");
        check(toasts.equals(List.of("成功获得5颗星钻")), "the profile's toast arrives unchanged: " + toasts);
        toasts.clear();
        check(addDiamond(utf8(data.toString()), 20, -15) == 5, "addDiamond(-15) with 20 stored leaves 5");
        check(toasts.isEmpty(), "a loss shows no toast");
        try (var files = Files.walk(data)) {
            files.sorted(java.util.Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
        }

        String lines = startEngine();
        check(lines.equals("D/main engine_android_app_init: creating the application delegate\napplication registered\n"),
              "the start-up hook logs one debug line under \"main\" and creates the delegate: " + lines);
    }

    static void lacking(String activity) throws Exception {
        List<String> toasts = recorded(activity, "toasts");
        check(trackEvent(utf8("main_enter")) == ANSWERED_FALSE,
              "without umengEventAndroid, umengEventTrack answers false and leaves no exception pending");
        check(sendEvent(utf8("main_new")) == ANSWERED_FALSE, "umengEvent is a quiet no-op");
        check(showToast(utf8("成功获得5颗星钻")) != EXCEPTION_LEFT_PENDING && toasts.equals(List.of("成功获得5颗星钻")),
              "the game goes on: a toast after the failed lookup still arrives: " + toasts);
    }

    static void noClass() {
        check(trackEvent(utf8("main_enter")) == ANSWERED_FALSE, "without the activity class, umengEventTrack answers false");
        check(showToast(utf8("成功获得5颗星钻")) == ANSWERED_FALSE, "and doToastByJni is a quiet no-op");
    }
}
