package com.raravedu.game;

import android.content.res.AssetManager;
import android.os.Bundle;
import android.system.ErrnoException;
import android.system.Os;
import android.util.Log;

import org.libsdl.app.SDLActivity;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * SDL's activity with the game's files in place. The game reads its data
 * and fonts as files, so the packed assets are copied out of the APK once
 * per version, and the environment tells the native side where they and the
 * save folder are before SDL starts it.
 */
public class RaraveduActivity extends SDLActivity {
    private static final String TAG = "Raravedu";

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        File unpacked = new File(getFilesDir(), "assets-" + BuildConfig.VERSION_CODE);
        try {
            if (!new File(unpacked, ".complete").exists()) {
                copyFolder(getAssets(), "game", new File(unpacked, "game"));
                copyFolder(getAssets(), "fonts", new File(unpacked, "fonts"));
                if (!new File(unpacked, ".complete").createNewFile()) {
                    Log.w(TAG, "cannot mark the unpacked assets as complete");
                }
            }
            Os.setenv("RARAVEDU_ASSETS", new File(unpacked, "game").getPath(), true);
            Os.setenv("RARAVEDU_FONT_DIR", new File(unpacked, "fonts").getPath(), true);
            Os.setenv("XDG_DATA_HOME", getFilesDir().getPath(), true);
        } catch (IOException | ErrnoException e) {
            Log.e(TAG, "cannot unpack the game's assets", e);
        }
        super.onCreate(savedInstanceState);
    }

    private static void copyFolder(AssetManager assets, String from, File to) throws IOException {
        String[] names = assets.list(from);
        if (names == null || names.length == 0) {
            copyFile(assets, from, to);
            return;
        }
        if (!to.isDirectory() && !to.mkdirs()) {
            throw new IOException("cannot make " + to);
        }
        for (String name : names) {
            copyFolder(assets, from + "/" + name, new File(to, name));
        }
    }

    private static void copyFile(AssetManager assets, String from, File to) throws IOException {
        try (InputStream in = assets.open(from); OutputStream out = new FileOutputStream(to)) {
            byte[] buffer = new byte[64 * 1024];
            for (int n = in.read(buffer); n > 0; n = in.read(buffer)) {
                out.write(buffer, 0, n);
            }
        }
    }
}
