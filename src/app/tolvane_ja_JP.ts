<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>Autosave</name>
    <message>
        <source>The last autosave of a schedule was written at %1 to %2. To recover it, press &quot;Load&quot; and choose that file.</source>
        <translation>スケジュールの最後の自動保存は %1 に %2 へ書き込まれました。復元するには「読込」を押してそのファイルを選んでください。</translation>
    </message>
    <message>
        <source>Can&apos;t autosave the schedule to %1: %2</source>
        <translation>スケジュールを %1 に自動保存できません: %2</translation>
    </message>
    <message>
        <source>The schedule is autosaved to %1 again.</source>
        <translation>スケジュールの %1 への自動保存を再開しました。</translation>
    </message>
    <message>
        <source>Another Tolvane is running with the autosave %1; this one autosaves to %2 and leaves the other&apos;s files alone.</source>
        <translation>別の Tolvane が自動保存 %1 を使って動作中です。こちらは %2 に自動保存し、もう一方のファイルには触れません。</translation>
    </message>
    <message>
        <source>Every autosave name in %1 is in use by another Tolvane; this one does not autosave.</source>
        <translation>%1 の自動保存名はすべて他の Tolvane が使用中です。こちらは自動保存しません。</translation>
    </message>
</context>
<context>
    <name>BlockFile</name>
    <message>
        <source>Block count %1 &quot;%2&quot; is outside 1 to %3; %4 blocks are used.</source>
        <translation>ブロック数 %1「%2」は 1～%3 の範囲外です。%4 ブロックを使います。</translation>
    </message>
    <message>
        <source>Can&apos;t open block-file %1: %2</source>
        <translation>ブロック定義ファイル %1 を開けません: %2</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>Unit &quot;%1&quot; in line %2 of %3 is not a unit (0 to 3); the unit is left as it was.</source>
        <translation>%3 の %2 行目の単位「%1」は単位番号（0～3）ではありません。単位は変更しません。</translation>
    </message>
    <message>
        <source>Can&apos;t read block-file %1: %2</source>
        <translation>ブロック定義ファイル %1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>Can&apos;t write block-file %1: %2</source>
        <translation>ブロック定義ファイル %1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>%1 %2 is not a block count of 1 to %3.</source>
        <translation>%1 %2 は 1～%3 のブロック数ではありません。</translation>
    </message>
    <message>
        <source>%1 lines give %2 nodes; %3 blocks need %4.</source>
        <translation>%1 行のノードは %2 個ですが、%3 ブロックには %4 個必要です。</translation>
    </message>
    <message>
        <source>Blocks asks for %1 blocks; the file gives %2.</source>
        <translation>ブロック数は %1 ですが、ファイルには %2 ブロックしかありません。</translation>
    </message>
</context>
<context>
    <name>Body</name>
    <message>
        <source>Tolvane / Cut Buffer</source>
        <translation>Tolvane / カットバッファ</translation>
    </message>
    <message>
        <source>Select Meas. Schedule</source>
        <translation>測定スケジュールの選択</translation>
    </message>
    <message>
        <source>-load needs the name of a schedule file.</source>
        <translation>-load にはスケジュールファイル名が必要です。</translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>The connection to Orvel is closed; %1 is no longer ready.</source>
        <translation>Orvel との接続が切れました。%1 は使用できなくなりました。</translation>
    </message>
    <message>
        <source>Not connected to Orvel.</source>
        <translation>Orvel に接続されていません。</translation>
    </message>
    <message>
        <source>Kandor is not connected.</source>
        <translation>Kandor が接続されていません。</translation>
    </message>
    <message>
        <source>Some invalid values are in the Schedule.</source>
        <translation>スケジュールに不正な値があります。</translation>
    </message>
    <message>
        <source>Tolvane</source>
        <translation>Tolvane</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>再開</translation>
    </message>
    <message>
        <source>This(here)</source>
        <translation>現在の行から</translation>
    </message>
    <message>
        <source>This(Begin)</source>
        <translation>最初の行から</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>次の行から</translation>
    </message>
    <message>
        <source>Select Schedule (CSV)</source>
        <translation>スケジュールファイル（CSV）</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>読込</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Clear on Load</source>
        <translation>読込時に全行をカット</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>チェック</translation>
    </message>
    <message>
        <source>Edit Line</source>
        <translation>行の編集</translation>
    </message>
    <message>
        <source>New Top</source>
        <translation>先頭に新規行</translation>
    </message>
    <message>
        <source>New Bottom</source>
        <translation>末尾に新規行</translation>
    </message>
    <message>
        <source>Show Cut Buffer</source>
        <translation>カットバッファを表示</translation>
    </message>
    <message>
        <source>Come Back at Bottom</source>
        <translation>カットした行を末尾に戻す</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>全行をカット</translation>
    </message>
    <message>
        <source>Show Log</source>
        <translation>ログを表示</translation>
    </message>
    <message>
        <source>Show Orvel Stat</source>
        <translation>Orvel 状態を表示</translation>
    </message>
    <message>
        <source>Show Orvel Log.</source>
        <translation>Orvel ログを表示</translation>
    </message>
    <message>
        <source>Show Exec. Stat.</source>
        <translation>実行状態を表示</translation>
    </message>
    <message>
        <source>csv (*.csv)</source>
        <translation>CSV ファイル (*.csv)</translation>
    </message>
    <message>
        <source>any (*, *.*)</source>
        <translation>すべてのファイル (*, *.*)</translation>
    </message>
    <message numerus="yes">
        <source>Schedule saved to %1 (%n lines).</source>
        <translation>
            <numerusform>スケジュールを %1 に保存しました（%n 行）。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Schedule loaded from %1 (%n lines).</source>
        <translation>
            <numerusform>スケジュールを %1 から読み込みました（%n 行）。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Check of %n lines: errors in lines: %1; warnings in lines: %2.</source>
        <translation>
            <numerusform>%n 行をチェックしました。エラーのある行: %1、警告のある行: %2。</numerusform>
        </translation>
    </message>
    <message>
        <source>Line %1 (holder %2, sample %3) is being measured. Stop the run and close Tolvane?</source>
        <translation>%1 行目（ホルダー %2、試料 %3）を測定中です。測定を停止して Tolvane を終了しますか？</translation>
    </message>
    <message>
        <source>A schedule is running. Stop the run and close Tolvane?</source>
        <translation>スケジュールを実行中です。測定を停止して Tolvane を終了しますか？</translation>
    </message>
    <message>
        <source>The run was not started: %1</source>
        <translation>測定を開始しませんでした: %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Lines in error: %1.</source>
        <translation>エラーのある行: %1。</translation>
    </message>
    <message>
        <source>Line %1: the block-definition file cannot run: %2</source>
        <translation>%1 行目: ブロック定義ファイルでは実行できません: %2</translation>
    </message>
    <message>
        <source>%1 more unknown commands from %2</source>
        <translation>%2 からの不明なコマンドがほかに %1 件ありました</translation>
    </message>
</context>
<context>
    <name>ConfigFile</name>
    <message>
        <source>it can&apos;t be opened</source>
        <translation>開けません</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>it is already being read (the INCLUDEs form a cycle)</source>
        <translation>すでに読み込み中です（INCLUDE が循環しています）</translation>
    </message>
    <message>
        <source>%1 files were read already, the most there may be; further INCLUDEs are not read either</source>
        <translation>読み込めるファイル数の上限 %1 に達しました。これ以降の INCLUDE も読み込みません</translation>
    </message>
    <message>
        <source>INCLUDEs may nest at most %1 files deep</source>
        <translation>INCLUDE の入れ子は %1 段までです</translation>
    </message>
    <message>
        <source>%1, line %2: INCLUDE %3 is not read: %4.</source>
        <translation>%1 の %2 行目: INCLUDE %3 は読み込みません: %4。</translation>
    </message>
    <message>
        <source>the command line</source>
        <translation>コマンドライン</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1 の %2 行目</translation>
    </message>
</context>
<context>
    <name>ConnectStat</name>
    <message>
        <source>Disconnected</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>接続中</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>接続済み</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>切断</translation>
    </message>
</context>
<context>
    <name>Csv</name>
    <message>
        <source>Can&apos;t open %1 to append: %2</source>
        <translation>%1 を追記用に開けません: %2</translation>
    </message>
    <message>
        <source>Can&apos;t open %1 to write: %2</source>
        <translation>%1 を書き込み用に開けません: %2</translation>
    </message>
    <message>
        <source>Can&apos;t write %1: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>Can&apos;t open %1 to read: %2</source>
        <translation>%1 を読み込み用に開けません: %2</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: %2</source>
        <translation>%1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>Line %1: a holder number beginning with &quot;#&quot; is written, but reads back as a comment.</source>
        <translation>%1 行目: 「#」で始まるホルダー番号を書き込みましたが、読み込むとコメントになります。</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1 の %2 行目</translation>
    </message>
    <message>
        <source>The schedule</source>
        <translation>スケジュール</translation>
    </message>
    <message>
        <source>semicolons (;)</source>
        <translation>セミコロン（;）</translation>
    </message>
    <message>
        <source>tabs</source>
        <translation>タブ</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: its fields are separated by %2, not by commas; nothing is loaded. Save it again as CSV with the comma as field separator.</source>
        <translation>%1 を読み込めません: 項目の区切りがコンマではなく%2です。何も読み込みませんでした。区切り文字をコンマにして CSV で保存し直してください。</translation>
    </message>
    <message>
        <source>%1: a quote opened here is never closed; this record is not loaded.</source>
        <translation>%1: ここで始まる引用符が閉じられていません。このレコードは読み込みません。</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n empty records skipped.</source>
        <translation>
            <numerusform>%1: 空のレコード %n 件を読み飛ばしました。</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: the header row (field names) is skipped.</source>
        <translation>%1: 見出し行（項目名）を読み飛ばしました。</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: line %2 is neither UTF-8 nor Shift-JIS (CP932) text; nothing is loaded.</source>
        <translation>%1 を読み込めません: %2 行目が UTF-8 でも Shift-JIS（CP932）でもありません。何も読み込みませんでした。</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 text; it is read as Shift-JIS (CP932). Saving writes UTF-8.</source>
        <translation>%1 は UTF-8 ではないため、Shift-JIS（CP932）として読み込みました。保存は UTF-8 で行います。</translation>
    </message>
</context>
<context>
    <name>Exec</name>
    <message>
        <source>ICGases Changing.
The Target Edge is changing (from %1-%2 to %3-%4).
Do any action for that.
Then Click Ok.</source>
        <translation>電離箱ガスの交換
測定する吸収端が変わります（%1-%2 から %3-%4 へ）。
必要な作業を行い、
終わったら OK を押してください。</translation>
    </message>
    <message>
        <source>Higher Order Cut Mirror Mode Should Change
from Mode %1(%2[eV]-%3[eV]) to Mode %4(%5[eV]-%6[eV]).
Do any action for that.
Then Click Ok.</source>
        <translation>高次光除去ミラーのモード変更
モード %1（%2 eV～%3 eV）からモード %4（%5 eV～%6 eV）へ変更してください。
必要な作業を行い、
終わったら OK を押してください。</translation>
    </message>
    <message>
        <source>Higher Order Cut Mirror Mode Should Change
from Mode %1(%2) to Mode %3(%4).
Do any action for that.
Then Click Ok.</source>
        <translation>高次光除去ミラーのモード変更
モード %1（%2）からモード %3（%4）へ変更してください。
必要な作業を行い、
終わったら OK を押してください。</translation>
    </message>
    <message>
        <source>Monochromator Mode Should Change
from Mode %1(%2[eV]-%3[eV]) to Mode %4(%5[eV]-%6[eV]).
Do any action for that.
Then Click Ok.</source>
        <translation>分光器のモード変更
モード %1（%2 eV～%3 eV）からモード %4（%5 eV～%6 eV）へ変更してください。
必要な作業を行い、
終わったら OK を押してください。</translation>
    </message>
    <message>
        <source>Monochromator Mode Should Change
from Mode %1(%2) to Mode %3(%4).
Do any action for that.
Then Click Ok.</source>
        <translation>分光器のモード変更
モード %1（%2）からモード %3（%4）へ変更してください。
必要な作業を行い、
終わったら OK を押してください。</translation>
    </message>
    <message>
        <source>Initialize</source>
        <translation>初期化</translation>
    </message>
    <message>
        <source>Selecting Edge</source>
        <translation>吸収端の選択</translation>
    </message>
    <message>
        <source>Move Mono. and S. Holder</source>
        <translation>分光器・試料ホルダーの移動</translation>
    </message>
    <message>
        <source>Selecting Quick/Step Mode</source>
        <translation>Quick/Step モードの選択</translation>
    </message>
    <message>
        <source>Setting File-Name / Comments</source>
        <translation>ファイル名・コメントの設定</translation>
    </message>
    <message>
        <source>Setting Block Params</source>
        <translation>ブロックパラメータの設定</translation>
    </message>
    <message>
        <source>Setting Meas. Time</source>
        <translation>測定時間の設定</translation>
    </message>
    <message>
        <source>Measuring Dark</source>
        <translation>ダーク測定中</translation>
    </message>
    <message>
        <source>In Meas.</source>
        <translation>測定中</translation>
    </message>
    <message>
        <source>One Meas. End</source>
        <translation>行の測定終了</translation>
    </message>
    <message>
        <source>Not In Exec</source>
        <translation>実行していません</translation>
    </message>
    <message>
        <source>ExecP = %1, new Start = %2, old Start = %3</source>
        <translation>ExecP = %1、新しい開始エネルギー = %2 eV、前の開始エネルギー = %3 eV</translation>
    </message>
    <message>
        <source>ExecP = %1, new Holder = %2, old Holder = %3</source>
        <translation>ExecP = %1、新しいホルダー = %2、前のホルダー = %3</translation>
    </message>
    <message>
        <source>Can&apos;t read the block-definition file &quot;%1&quot; of line %2 (%3); the run is stopped.</source>
        <translation>%2 行目のブロック定義ファイル「%1」を読めません（%3）。実行を中止しました。</translation>
    </message>
    <message>
        <source>range not configured</source>
        <translation>範囲が設定されていません</translation>
    </message>
    <message>
        <source>%1[eV]-%2[eV]</source>
        <translation>%1 eV～%2 eV</translation>
    </message>
    <message>
        <source>The node reported %1 blocks; %2 are used (1 to %3 are possible).</source>
        <translation>測定ノードが報告したブロック数は %1 です。%2 を使います（指定できるのは 1～%3）。</translation>
    </message>
    <message>
        <source>Line %1 failed: %2; the run goes on with the next line.</source>
        <translation>%1 行目が失敗しました: %2。次の行から実行を続けます。</translation>
    </message>
    <message>
        <source>The run ended after line %1, as asked (Stop After This Line).</source>
        <translation>指示どおり %1 行目の後で実行を終了しました（この行の後で停止）。</translation>
    </message>
    <message>
        <source>Can&apos;t read the block-definition file &quot;%1&quot; of line %2 (%3).</source>
        <translation>%2 行目のブロック定義ファイル「%1」を読めません（%3）。</translation>
    </message>
    <message>
        <source>The node refused &quot;%1&quot; of line %2 (%3); the run is stopped.</source>
        <translation>測定ノードが %2 行目の「%1」を受け付けませんでした（%3）。実行を中止しました。</translation>
    </message>
    <message>
        <source>The node refused &quot;%1&quot; of line %2 (%3).</source>
        <translation>測定ノードが %2 行目の「%1」を受け付けませんでした（%3）。</translation>
    </message>
</context>
<context>
    <name>ExecCtrl</name>
    <message>
        <source>Target is Ready</source>
        <translation>測定ノード準備完了</translation>
    </message>
    <message>
        <source>In XAFS Meas</source>
        <translation>XAFS 測定中</translation>
    </message>
    <message>
        <source>Monochromator is Changing</source>
        <translation>分光器のモード変更中</translation>
    </message>
    <message>
        <source>IC Gases Changing</source>
        <translation>電離箱ガス交換中</translation>
    </message>
    <message>
        <source>Sample Holder is Moving</source>
        <translation>試料ホルダー移動中</translation>
    </message>
    <message>
        <source>Dark is in Meas</source>
        <translation>ダーク測定中</translation>
    </message>
    <message>
        <source>Busy Asking Block Num</source>
        <translation>ブロック数を問い合わせ中</translation>
    </message>
    <message>
        <source>Err Remote</source>
        <translation>測定ノードのエラー</translation>
    </message>
    <message>
        <source>Main Th is Moving</source>
        <translation>分光器 θ 軸移動中</translation>
    </message>
    <message>
        <source>Err In Starting XAFS Meas</source>
        <translation>XAFS 測定開始エラー</translation>
    </message>
    <message>
        <source>Higer Order Cut is Changing</source>
        <translation>高次光除去ミラーのモード変更中</translation>
    </message>
    <message>
        <source>Err Sample Holder Move</source>
        <translation>試料ホルダー移動エラー</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>フレーム</translation>
    </message>
    <message>
        <source>Err Starting XAFS Meas Msg will be here</source>
        <translation>XAFS 測定開始エラーのメッセージがここに表示されます</translation>
    </message>
    <message>
        <source>Err Remote Msg will be here.</source>
        <translation>測定ノードのエラーのメッセージがここに表示されます。</translation>
    </message>
</context>
<context>
    <name>FileSelectDialog</name>
    <message>
        <source>any (*, *.*)</source>
        <translation>すべてのファイル (*, *.*)</translation>
    </message>
</context>
<context>
    <name>FileUtil</name>
    <message>
        <source>No file name given</source>
        <translation>ファイル名がありません</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>%1 バイトを超えています</translation>
    </message>
</context>
<context>
    <name>KeyFile</name>
    <message>
        <source>Can&apos;t open key file [%1]: %2</source>
        <translation>キーファイル [%1] を開けません: %2</translation>
    </message>
    <message>
        <source>Key file [%1] is larger than %2 bytes</source>
        <translation>キーファイル [%1] が %2 バイトを超えています</translation>
    </message>
    <message>
        <source>Can&apos;t read key file [%1]: %2</source>
        <translation>キーファイル [%1] を読めません: %2</translation>
    </message>
    <message>
        <source>Key file [%1], line %2: a key may hold only printable ASCII characters, without blanks</source>
        <translation>キーファイル [%1] の %2 行目: キーに使えるのは空白を除く表示可能な ASCII 文字だけです</translation>
    </message>
</context>
<context>
    <name>LayoutFrame</name>
    <message>
        <source>Frame</source>
        <translation>フレーム</translation>
    </message>
</context>
<context>
    <name>LineRules</name>
    <message>
        <source>Block %1: start &quot;%2&quot; is not a number.</source>
        <translation>ブロック %1: 始点「%2」が数値ではありません。</translation>
    </message>
    <message>
        <source>Block %1: start &quot;%2&quot; gives no positive energy.</source>
        <translation>ブロック %1: 始点「%2」は正のエネルギーになりません。</translation>
    </message>
    <message>
        <source>Block %1: start &quot;%2&quot; is above %3 eV.</source>
        <translation>ブロック %1: 始点「%2」が %3 eV を超えています。</translation>
    </message>
    <message>
        <source>Block %1: start &quot;%2&quot; is an energy the crystal cannot reach.</source>
        <translation>ブロック %1: 始点「%2」は分光結晶で届かないエネルギーです。</translation>
    </message>
    <message>
        <source>Block %1: end &quot;%2&quot; is not a number.</source>
        <translation>ブロック %1: 終点「%2」が数値ではありません。</translation>
    </message>
    <message>
        <source>Block %1: end &quot;%2&quot; gives no positive energy.</source>
        <translation>ブロック %1: 終点「%2」は正のエネルギーになりません。</translation>
    </message>
    <message>
        <source>Block %1: end &quot;%2&quot; is above %3 eV.</source>
        <translation>ブロック %1: 終点「%2」が %3 eV を超えています。</translation>
    </message>
    <message>
        <source>Block %1: end &quot;%2&quot; is an energy the crystal cannot reach.</source>
        <translation>ブロック %1: 終点「%2」は分光結晶で届かないエネルギーです。</translation>
    </message>
    <message>
        <source>Block %1: start and end are the same (%2).</source>
        <translation>ブロック %1: 始点と終点が同じです（%2）。</translation>
    </message>
    <message>
        <source>Block %1: points &quot;%2&quot; must be a whole number from 1 to %3.</source>
        <translation>ブロック %1: 点数「%2」は 1～%3 の整数にしてください。</translation>
    </message>
    <message>
        <source>Block %1: no measurement time is given.</source>
        <translation>ブロック %1: 測定時間が指定されていません。</translation>
    </message>
    <message>
        <source>Block %1: time &quot;%2&quot; must be a number of seconds above 0 and at most %3.</source>
        <translation>ブロック %1: 時間「%2」は 0 より大きく %3 以下の秒数にしてください。</translation>
    </message>
</context>
<context>
    <name>LogArea</name>
    <message>
        <source>Log Area</source>
        <translation>ログ</translation>
    </message>
    <message>
        <source>Write To</source>
        <translation>ファイルに書き出す</translation>
    </message>
    <message>
        <source>Keep at End</source>
        <translation>末尾を表示</translation>
    </message>
    <message>
        <source>Verbose</source>
        <translation>詳細</translation>
    </message>
    <message>
        <source>the folder can&apos;t be made</source>
        <translation>フォルダーを作れません</translation>
    </message>
    <message>
        <source>Can&apos;t write the log file %1: %2. The log is not written to a file.</source>
        <translation>ログファイル %1 に書き込めません: %2。ログはファイルに書き出されません。</translation>
    </message>
    <message>
        <source> ... (%1 more characters)</source>
        <translation> …（残り %1 文字は省略）</translation>
    </message>
    <message>
        <source>The log file %1 is not written: %2.</source>
        <translation>ログファイル %1 には書き込みません: %2。</translation>
    </message>
</context>
<context>
    <name>Notifier</name>
    <message>
        <source>NOTIFY_COMMAND: %1 No notification is sent.</source>
        <translation>NOTIFY_COMMAND: %1 通知は送られません。</translation>
    </message>
    <message>
        <source>The sample holder could not be moved: %1</source>
        <translation>試料ホルダーを移動できませんでした: %1</translation>
    </message>
    <message>
        <source>The connection to Orvel is closed.</source>
        <translation>Orvel との接続が切れました。</translation>
    </message>
    <message>
        <source>no program is named.</source>
        <translation>プログラムが指定されていません。</translation>
    </message>
    <message>
        <source>The schedule has finished.</source>
        <translation>スケジュールが終了しました。</translation>
    </message>
    <message>
        <source>The run was stopped by the operator.</source>
        <translation>オペレーターが実行を停止しました。</translation>
    </message>
    <message>
        <source>The run ended with an error.</source>
        <translation>実行はエラーで終了しました。</translation>
    </message>
    <message>
        <source>The notification program %1 could not be started: %2</source>
        <translation>通知プログラム %1 を起動できませんでした: %2</translation>
    </message>
    <message>
        <source>The notification program %1 did not end within %2 s and was killed.</source>
        <translation>通知プログラム %1 が %2 秒以内に終了しなかったため、強制終了しました。</translation>
    </message>
    <message>
        <source>The notification program %1 crashed.</source>
        <translation>通知プログラム %1 が異常終了しました。</translation>
    </message>
    <message>
        <source>The notification program %1 ended with exit code %2.</source>
        <translation>通知プログラム %1 が終了コード %2 で終了しました。</translation>
    </message>
    <message>
        <source>Its output: %1</source>
        <translation>出力: %1</translation>
    </message>
    <message>
        <source>NOTIFY_TIMEOUT &quot;%1&quot; (%2) is not a number of seconds more than 0 and at most 86400; %3 s are used.</source>
        <translation>NOTIFY_TIMEOUT &quot;%1&quot;（%2）は 0 より大きく 86400 以下の秒数ではありません。%3 秒を使います。</translation>
    </message>
</context>
<context>
    <name>OneBlock</name>
    <message>
        <source>One Block</source>
        <translation>ブロック</translation>
    </message>
    <message>
        <source>Start Pos.</source>
        <translation>開始位置</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>点数</translation>
    </message>
    <message>
        <source>delta</source>
        <translation>刻み</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Start(End) position of a node.&lt;/p&gt;&lt;p&gt;The value can be either absorute one or relative one to the absorption edge.&lt;/p&gt;&lt;p&gt;The relative value is anoted by &apos;R&apos; like &apos;R-100&apos;, &apos;R+100&apos;, and &apos;R1000&apos;.&lt;/p&gt;&lt;p&gt;The description &apos;R+&apos; and &apos;R&apos; mean the same.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ノード（ブロックの境界）の位置です。ここから次のブロックが始まり、前のブロックはここで終わります（最後のノードは最後のブロックの終了位置）。&lt;/p&gt;&lt;p&gt;絶対値でも、吸収端からの相対値でも指定できます。&lt;/p&gt;&lt;p&gt;相対値は「R-100」「R+100」「R1000」のように先頭に「R」を付けて書きます。&lt;/p&gt;&lt;p&gt;「R+」と「R」は同じ意味です。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&apos;Steps&apos; is the number of the points in the node, while &apos;Delta&apos; is diffrence between two sequential steps in the node.&lt;/p&gt;&lt;p&gt;When one of them is given, the other is fixed by &amp;quot;Delta = ( End - Start ) / Steps&amp;quot; or &amp;quot;Steps = (End - Start) / Delta&amp;quot;.&lt;/p&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;「点数」はこのブロックの測定点の数、「刻み」は隣り合う測定点の間隔です。&lt;/p&gt;&lt;p&gt;一方を入力すると、もう一方は「刻み = (終了位置 - 開始位置) / 点数」または「点数 = (終了位置 - 開始位置) / 刻み」で決まります。&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>Orvel</name>
    <message>
        <source>Orvel Settings</source>
        <translation>Orvel 設定</translation>
    </message>
    <message>
        <source>Name on Orvel</source>
        <translation>Orvel 上の名前</translation>
    </message>
    <message>
        <source>Key File Name</source>
        <translation>キーファイル名</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>ホスト</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>ポート</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状態</translation>
    </message>
    <message>
        <source>Orvel:</source>
        <translation>Orvel:</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>msg from orvel[%1]</source>
        <translation>Orvel からのメッセージ [%1]</translation>
    </message>
    <message>
        <source>Connected To Orvel</source>
        <translation>Orvel に接続しました</translation>
    </message>
    <message>
        <source>A line from Orvel is longer than %1 bytes; connection dropped.</source>
        <translation>Orvel からの行が %1 バイトを超えたため、接続を切断しました。</translation>
    </message>
    <message>
        <source>opening key file [%1]</source>
        <translation>キーファイル [%1] を開いています</translation>
    </message>
    <message>
        <source>Can&apos;t open key file [%1]</source>
        <translation>キーファイル [%1] を開けません</translation>
    </message>
    <message>
        <source>I have no key to exchange with Orvel.</source>
        <translation>Orvel に送るキーがありません。</translation>
    </message>
    <message>
        <source>sending key [%1][%2]</source>
        <translation>キーを送信中 [%1][%2]</translation>
    </message>
    <message>
        <source>---- Snd %1</source>
        <translation>---- 送信 %1</translation>
    </message>
    <message>
        <source>Orvel is not ready (%1)</source>
        <translation>Orvel に接続されていないため送れません（%1）</translation>
    </message>
    <message>
        <source>connection refused</source>
        <translation>接続が拒否されました</translation>
    </message>
    <message>
        <source>timed out</source>
        <translation>タイムアウトしました</translation>
    </message>
    <message>
        <source>host not found</source>
        <translation>ホストが見つかりません</translation>
    </message>
    <message>
        <source>closed by the relay before the login was accepted</source>
        <translation>ログインが受け付けられる前に Orvel が接続を閉じました</translation>
    </message>
    <message>
        <source>the relay answered the login with [%1]</source>
        <translation>Orvel がログインに [%1] と応答しました</translation>
    </message>
    <message>
        <source>Can&apos;t connect to Orvel at %1:%2: %3</source>
        <translation>Orvel（%1:%2）に接続できません: %3</translation>
    </message>
</context>
<context>
    <name>PreRunAnalysis</name>
    <message>
        <source>range not configured</source>
        <translation>範囲が設定されていません</translation>
    </message>
    <message>
        <source>%1-%2 eV</source>
        <translation>%1～%2 eV</translation>
    </message>
    <message>
        <source>ion-chamber gases (%1 to %2)</source>
        <translation>電離箱ガス（%1 から %2 へ）</translation>
    </message>
    <message>
        <source>monochromator mode %1 (%2) to %3 (%4)</source>
        <translation>分光器のモード %1（%2）から %3（%4）へ</translation>
    </message>
    <message>
        <source>Line %1:</source>
        <translation>%1 行目:</translation>
    </message>
    <message>
        <source>Line %1: not run (Exec unchecked)</source>
        <translation>%1 行目: 実行しません（「実行」がオフ）</translation>
    </message>
    <message>
        <source>  error: %1</source>
        <translation>  エラー: %1</translation>
    </message>
    <message>
        <source>  warning: %1</source>
        <translation>  警告: %1</translation>
    </message>
    <message>
        <source>  crystal: none configured</source>
        <translation>  分光結晶: 設定なし</translation>
    </message>
    <message>
        <source>  crystal: %1 (automatic)</source>
        <translation>  分光結晶: %1（自動）</translation>
    </message>
    <message>
        <source>  crystal: %1</source>
        <translation>  分光結晶: %1</translation>
    </message>
    <message>
        <source>  blocks the crystal cannot reach (angle -1): %1</source>
        <translation>  分光結晶で到達できないブロック（角度 -1）: %1</translation>
    </message>
    <message>
        <source>  estimated time: %1</source>
        <translation>  推定時間: %1</translation>
    </message>
    <message>
        <source>Estimated total: %1; started now, it would end at about %2.</source>
        <translation>推定合計時間: %1。今開始すると %2 ごろに終了します。</translation>
    </message>
    <message>
        <source>higher-order-cut mirror mode %1 (%2) to %3 (%4)</source>
        <translation>高次光除去ミラーのモード %1（%2）から %3（%4）へ</translation>
    </message>
    <message numerus="yes">
        <source>Pre-run report of %n lines, for a start from the first line.</source>
        <translation>
            <numerusform>%n 行の実行前レポート（先頭の行から開始した場合）。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lines have errors: the run will not start until they are mended.</source>
        <translation>
            <numerusform>%n 行にエラーがあります。修正するまで実行は開始できません。</numerusform>
        </translation>
    </message>
    <message>
        <source>  operator prompt before this line: %1</source>
        <translation>  この行の開始前のオペレーターへの確認: %1</translation>
    </message>
    <message>
        <source>  not started: it would end after the finish-by time</source>
        <translation>  開始しません: 終了期限の後に終わる見込みです</translation>
    </message>
    <message>
        <source>Finish by %1: every line would start.</source>
        <translation>終了期限 %1: すべての行が開始されます。</translation>
    </message>
    <message numerus="yes">
        <source> %n of them will run.</source>
        <translation>
            <numerusform>そのうち %n 行を実行します。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Finish by %1: %n lines would not be started (%2).</source>
        <translation>
            <numerusform>終了期限 %1: %n 行（%2 行目）は開始されません。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PreRunReport</name>
    <message>
        <source>Tolvane / Pre-run Report</source>
        <translation>Tolvane / 実行前レポート</translation>
    </message>
</context>
<context>
    <name>Prompt</name>
    <message>
        <source>Prompt</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Prompt Msg.</source>
        <translation>確認メッセージ</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Prompter</name>
    <message>
        <source>Prompter</source>
        <translation>オペレーターへの確認</translation>
    </message>
</context>
<context>
    <name>RelayReconnect</name>
    <message numerus="yes">
        <source>Connected to Orvel again after %n attempt(s).</source>
        <translation>
            <numerusform>%n 回の試行で Orvel に再接続しました。</numerusform>
        </translation>
    </message>
    <message>
        <source>Reconnecting to Orvel at %1:%2 (attempt %3, next wait up to %4 s).</source>
        <translation>Orvel（%1:%2）に再接続しています（%3 回目、次の待ち時間は最大 %4 秒）。</translation>
    </message>
</context>
<context>
    <name>RunAssistant</name>
    <message>
        <source>%v / %m lines</source>
        <translation>%v / %m 行</translation>
    </message>
    <message>
        <source>Schedule: about %1</source>
        <translation>スケジュール: 約 %1</translation>
    </message>
    <message>
        <source>about %1 left, done at %2</source>
        <translation>残り約 %1、%2 に終了予定</translation>
    </message>
    <message>
        <source> (not yet corrected by measured lines)</source>
        <translation>（測定済みの行による補正はまだありません）</translation>
    </message>
    <message numerus="yes">
        <source> (estimates scaled by %1 from the %n lines measured so far)</source>
        <translation>
            <numerusform>（これまでに測定した %n 行の実績から、推定時間を %1 倍に補正）</numerusform>
        </translation>
    </message>
    <message>
        <source>The connection to Orvel or the measurement node was lost.</source>
        <translation>Orvel との接続または測定ノードが失われました。</translation>
    </message>
    <message>
        <source>Line %1 was not started: its estimated end at %2 lies after the finish-by time %3.</source>
        <translation>%1 行目は開始しませんでした: 推定終了時刻 %2 が終了期限 %3 より後になります。</translation>
    </message>
</context>
<context>
    <name>RunEstimate</name>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 分 %2 秒</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 時間 %2 分</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; (%3) is not a number of seconds of 0 or more; %4 s are used.</source>
        <translation>%1 &quot;%2&quot;（%3）は 0 以上の秒数ではありません。%4 秒を使います。</translation>
    </message>
</context>
<context>
    <name>RunJournal</name>
    <message>
        <source>Can&apos;t write the run journal %1: %2</source>
        <translation>実行記録 %1 に書き込めません: %2</translation>
    </message>
</context>
<context>
    <name>ScanPlot</name>
    <message>
        <source>blocks shaded by point density (light: few, dark: many points per eV)</source>
        <translation>ブロックは点密度で濃淡表示（淡: 1 eV あたりの点が少ない、濃: 多い）</translation>
    </message>
    <message>
        <source>not reachable by the crystal (below %1 eV)</source>
        <translation>分光結晶で到達できません（%1 eV 未満）</translation>
    </message>
    <message>
        <source>No block to show.</source>
        <translation>表示するブロックがありません。</translation>
    </message>
    <message>
        <source>%1 pts</source>
        <translation>%1 点</translation>
    </message>
    <message>
        <source>%1/eV</source>
        <translation>%1/eV</translation>
    </message>
    <message>
        <source>unreachable</source>
        <translation>到達不可</translation>
    </message>
    <message>
        <source>%1 edge %2 eV</source>
        <translation>%1 吸収端 %2 eV</translation>
    </message>
    <message>
        <source>%1 eV</source>
        <translation>%1 eV</translation>
    </message>
    <message>
        <source>Energy (eV, linear); node labels in %1 as the line shows them</source>
        <translation>エネルギー（eV、線形）。ノードのラベルは行の表示どおり %1 で表記</translation>
    </message>
    <message>
        <source>Tolvane / Scan of line %1 (%2)</source>
        <translation>Tolvane / %1 行目のスキャン（%2）</translation>
    </message>
    <message>
        <source>Line %1 (%2): %3 edge at %4 eV, crystal %5</source>
        <translation>%1 行目（%2）: %3 吸収端 %4 eV、分光結晶 %5</translation>
    </message>
    <message>
        <source>Line %1 (%2): the element has no such edge or none is set; crystal %3</source>
        <translation>%1 行目（%2）: 元素にこの吸収端がないか、元素または吸収端が未設定です。分光結晶 %3</translation>
    </message>
</context>
<context>
    <name>ScheduleCheck</name>
    <message>
        <source>--check needs the name of a schedule file.</source>
        <translation>--check にはスケジュールファイル名が必要です。</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n lines.</source>
        <translation>
            <numerusform>%1: %n 行。</numerusform>
        </translation>
    </message>
    <message>
        <source>Line %1: error: %2</source>
        <translation>行 %1: エラー: %2</translation>
    </message>
    <message>
        <source>Line %1: warning: %2</source>
        <translation>行 %1: 警告: %2</translation>
    </message>
    <message>
        <source>Estimated duration of the lines to run: %1</source>
        <translation>実行する行の推定所要時間: %1</translation>
    </message>
    <message>
        <source>Some lines have errors: the schedule would not start.</source>
        <translation>エラーのある行があります: このスケジュールは開始できません。</translation>
    </message>
</context>
<context>
    <name>ScheduleEdit</name>
    <message>
        <source>Schedule Editor</source>
        <translation>スケジュール行エディタ</translation>
    </message>
    <message>
        <source>In.U.</source>
        <translation>上に挿入</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>カット</translation>
    </message>
    <message>
        <source>In.D.</source>
        <translation>下に挿入</translation>
    </message>
    <message>
        <source>E.</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>W.</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Exec</source>
        <translation>実行</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Either one is necessary.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;どちらか一方が必要です。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Holder No.</source>
        <translation>ホルダー番号</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;To identify the sample to beam line staff.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ビームラインスタッフが試料を識別するためのものです。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Sample ID</source>
        <translation>試料 ID</translation>
    </message>
    <message>
        <source>Req. (Eiter)</source>
        <translation>必須（いずれか）</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Target Element is necessary, while proper Edge is selected for the element whenblank.&lt;/p&gt;&lt;p&gt;Target Element can be specified by name, like as &apos;Cu&apos;, or number, like as &apos;29&apos; for Cu.&lt;/p&gt;&lt;p&gt;Target Edge can be specified by name, &apos;K&apos;, &apos;L1&apos;, &apos;L2&apos;, or &apos;L3&apos;, or number 0, 1, 2, or 3 for K, L1, L2, or L3, respectively.&lt;/p&gt;&lt;p&gt;&lt;br/&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;測定元素は必須です。吸収端を空欄にすると、その元素に適した吸収端が選ばれます。&lt;/p&gt;&lt;p&gt;測定元素は「Cu」のような元素記号（大文字と小文字を区別します）か、Cu なら「29」のような原子番号で指定します。&lt;/p&gt;&lt;p&gt;吸収端は「K」「L1」「L2」「L3」の名前で指定します。番号などそれ以外の値は、その元素の既定の吸収端に置き換えられます。&lt;/p&gt;&lt;p&gt;&lt;br/&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Target Element is necessary, while proper Edge is selected for the element whenblank.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;測定元素は必須です。吸収端を空欄にすると、その元素に適した吸収端が選ばれます。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Target Elm.</source>
        <translation>測定元素</translation>
    </message>
    <message>
        <source>Target Edge</source>
        <translation>吸収端</translation>
    </message>
    <message>
        <source>Req.</source>
        <translation>必須</translation>
    </message>
    <message>
        <source>Opt.</source>
        <translation>任意</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;A Series of file name is automatically generated when blank.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;空欄のときは連番のファイル名が自動で付けられます。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>Opt. (Gen. Auto)</source>
        <translation>任意（自動生成）</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;The message is written in Meas. File as a comment.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;この文は測定データファイルにコメントとして書き込まれます。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Sample Description/Comment</source>
        <translation>試料の説明 / コメント</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select reference sample by name or ID if necessary.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;必要なら参照試料（エネルギー較正用の箔など）を名前か ID で指定してください。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Ref. Sample</source>
        <translation>参照試料</translation>
    </message>
    <message>
        <source>Opt. (Foil)</source>
        <translation>任意（箔）</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Meas. Dark :&lt;/p&gt;&lt;p&gt;&apos;-&apos; : Depending on situations&lt;/p&gt;&lt;p&gt;&apos;Y&apos; : In Any case&lt;/p&gt;&lt;p&gt;&apos;N&apos; : Never &lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ダーク測定:&lt;/p&gt;&lt;p&gt;「-」: 状況に応じて&lt;/p&gt;&lt;p&gt;「Y」: 常に行う&lt;/p&gt;&lt;p&gt;「N」: 行わない&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>M. Dark</source>
        <translation>ダーク測定</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Tuning :&lt;/p&gt;&lt;p&gt;&apos;-&apos; : Depending on situations&lt;/p&gt;&lt;p&gt;&apos;Y&apos; : In Any case&lt;/p&gt;&lt;p&gt;&apos;N&apos; : Never &lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;チューニング:&lt;/p&gt;&lt;p&gt;「-」: 状況に応じて&lt;/p&gt;&lt;p&gt;「Y」: 常に行う&lt;/p&gt;&lt;p&gt;「N」: 行わない&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Tuning</source>
        <translation>チューニング</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;As default, a proper Crystal is selected for the target.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;既定では、測定元素に適した分光結晶が選ばれます。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Mono. Cryst.</source>
        <translation>分光結晶</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;As default, scan-type is &apos;Quick&apos; and meas-mode is &apos;Trans&apos;.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;既定のスキャン方式は「Quick」、測定モードは「Trans」（透過法）です。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Scan Type</source>
        <translation>スキャン方式</translation>
    </message>
    <message>
        <source>Meas. Mode</source>
        <translation>測定モード</translation>
    </message>
    <message>
        <source>Opt. (Q.)</source>
        <translation>任意（Q.）</translation>
    </message>
    <message>
        <source>Opt. (T.)</source>
        <translation>任意（T.）</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;There are 3 ways to setup measurement block.&lt;/p&gt;&lt;p&gt;1. Standard : Select standard setup from XAFS/XANES/EXAFS.&lt;/p&gt;&lt;p&gt;2. Def. File : Select a block-definition file.&lt;/p&gt;&lt;p&gt;3. Def. User : Set up measurement block parameters here. &lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;測定ブロックの設定方法は 3 通りあります。&lt;/p&gt;&lt;p&gt;1. standard: 標準設定の種類（XAFS、XANES、EXAFS）から選びます。&lt;/p&gt;&lt;p&gt;2. file: ブロック定義ファイルを選びます。&lt;/p&gt;&lt;p&gt;3. user: ここで測定ブロックのパラメータを入力します。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Block Def. Type</source>
        <translation>ブロック設定方法</translation>
    </message>
    <message>
        <source>Opt. (S.)</source>
        <translation>任意（S.）</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;XAFS : Meas. as wide as EXAFS with fine steps in XANES region.&lt;/p&gt;&lt;p&gt;XANES : Meas. in XANES region.&lt;/p&gt;&lt;p&gt;EXAFS : Meas as wide as EXAFS and not with so fine step around the absorption edge. &lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;XAFS : EXAFS 領域まで広く、XANES 領域は細かいステップで測定します。&lt;/p&gt;&lt;p&gt;XANES : XANES 領域だけを測定します。&lt;/p&gt;&lt;p&gt;EXAFS : EXAFS 領域まで広く測定し、吸収端付近のステップはあまり細かくしません。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Std. Type</source>
        <translation>標準設定の種類</translation>
    </message>
    <message>
        <source>Opt.(XAFS)</source>
        <translation>任意（XAFS）</translation>
    </message>
    <message>
        <source>Def. File</source>
        <translation>定義ファイル</translation>
    </message>
    <message>
        <source>Sel.</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Block definition file is written with user defined block parameters.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ここで入力したブロックパラメータをブロック定義ファイルに書き出します。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Opt./Req.</source>
        <translation>任意 / 必須</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Meas. time in sec.&lt;/p&gt;&lt;p&gt;Multi-numbers can be written like as &amp;quot;1, 1, 5, 10&amp;quot; for multi-blocks.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;測定時間（秒）。&lt;/p&gt;&lt;p&gt;複数のブロックには「1, 1, 5, 10」のように複数の値を書けます。最後の値がそれ以降のブロックにも使われます。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Meas. Time(s)</source>
        <translation>測定時間（秒）</translation>
    </message>
    <message>
        <source>Opt. (1/300)</source>
        <translation>任意（1/300）</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br/&gt;&lt;p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br/&gt;&lt;p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Blocks</source>
        <translation>ブロック数</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>単位</translation>
    </message>
    <message>
        <source>to Rel.</source>
        <translation>相対値へ</translation>
    </message>
    <message>
        <source>to Abs.</source>
        <translation>絶対値へ</translation>
    </message>
    <message>
        <source>Block Def (*.prm)</source>
        <translation>ブロック定義 (*.prm)</translation>
    </message>
    <message>
        <source>9809 (*.dat)</source>
        <translation>9809 形式 (*.dat)</translation>
    </message>
    <message>
        <source>any (*, *.*)</source>
        <translation>すべてのファイル (*, *.*)</translation>
    </message>
    <message>
        <source>Holder No. must be specified.</source>
        <translation>ホルダー番号を指定してください。</translation>
    </message>
    <message>
        <source>Target Element must be specified.</source>
        <translation>測定元素を指定してください。</translation>
    </message>
    <message>
        <source>Sample ID is not specified.</source>
        <translation>試料 ID が指定されていません。</translation>
    </message>
    <message>
        <source>Target Edge is not specified.</source>
        <translation>吸収端が指定されていません。</translation>
    </message>
    <message>
        <source>Data File Nmae is not specified.</source>
        <translation>データファイル名が指定されていません。</translation>
    </message>
    <message>
        <source>No. Erros</source>
        <translation>エラーはありません。</translation>
    </message>
    <message>
        <source>No. Warnings</source>
        <translation>警告はありません。</translation>
    </message>
    <message>
        <source>Schedule line %1: block count &quot;%2&quot; is outside 1 to %3; %4 blocks kept.</source>
        <translation>スケジュール %1 行目: ブロック数「%2」が 1～%3 の範囲外のため、%4 ブロックのままにしました。</translation>
    </message>
    <message>
        <source>%1 is a 9809 data file; no blocks are read from it.</source>
        <translation>%1 は 9809 形式のデータファイルです。ブロックは読み込みません。</translation>
    </message>
    <message>
        <source>Estimated duration of this line</source>
        <translation>この行の推定所要時間</translation>
    </message>
    <message>
        <source>Plot</source>
        <translation>プロット</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Shows the blocks of this line along the energy axis.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;この行のブロックをエネルギー軸に沿って表示します。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Line %1: Errors</source>
        <translation>%1 行目: エラー</translation>
    </message>
    <message>
        <source>Line %1: Warnings</source>
        <translation>%1 行目: 警告</translation>
    </message>
    <message>
        <source>Holder No. must not begin with &quot;#&quot;: the schedule file would read the line as a comment.</source>
        <translation>ホルダー番号を「#」で始めないでください。スケジュールファイルではこの行がコメントとして読まれます。</translation>
    </message>
    <message>
        <source>Field %1 of the schedule file is longer than %2 characters and was cut.</source>
        <translation>スケジュールファイルの第 %1 項目が %2 文字を超えていたため、切り詰められました。</translation>
    </message>
    <message>
        <source>File Name holds characters the node cannot receive (it takes Latin-1 only): the data file would be saved under another name.</source>
        <translation>ファイル名に測定ノードが受け取れない文字があります（Latin-1 の文字のみ送れます）。データファイルが別の名前で保存されてしまいます。</translation>
    </message>
    <message>
        <source>Comment holds characters the node cannot receive (it takes Latin-1 only): they arrive as &quot;?&quot;.</source>
        <translation>コメントに測定ノードが受け取れない文字があります（Latin-1 の文字のみ送れます）。その文字は「?」として届きます。</translation>
    </message>
    <message>
        <source>Sample ID holds characters the node cannot receive (it takes Latin-1 only): they would arrive as &quot;?&quot;.</source>
        <translation>試料 ID に測定ノードが受け取れない文字があります（Latin-1 の文字のみ送れます）。送ると「?」として届きます。</translation>
    </message>
    <message>
        <source>%1 gives %2 blocks, but Blocks asks for %3.</source>
        <translation>%1 には %2 ブロックしかありませんが、ブロック数は %3 です。</translation>
    </message>
    <message>
        <source>%1 gives %2 blocks, Blocks is %3: blocks 1 to %3 of the file run.</source>
        <translation>%1 には %2 ブロックありますが、ブロック数は %3 です。ファイルのブロック 1～%3 を測定します。</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Configuration read from %1.</source>
        <translation>設定ファイル %1 を読み込みました。</translation>
    </message>
    <message>
        <source>Can&apos;t read the configuration file %1: every list is empty and every setting takes its default.</source>
        <translation>設定ファイル %1 を読めません。選択肢はすべて空になり、設定はすべて既定値になります。</translation>
    </message>
    <message>
        <source>No configuration file found (looked for %1): every list is empty and every setting takes its default. Start Tolvane with -c and the beamline&apos;s configuration file, or put config.cfg in one of these places.</source>
        <translation>設定ファイルが見つかりません（探した場所: %1）。選択肢はすべて空になり、設定はすべて既定値になります。ビームラインの設定ファイルを -c で指定して Tolvane を起動するか、これらの場所のどれかに config.cfg を置いてください。</translation>
    </message>
</context>
<context>
    <name>StatusAccess</name>
    <message>
        <source>STATUS_HTTP_TOKEN_FILE is not set</source>
        <translation>STATUS_HTTP_TOKEN_FILE が設定されていません</translation>
    </message>
    <message>
        <source>the token file %1 does not exist</source>
        <translation>トークンファイル %1 がありません</translation>
    </message>
    <message>
        <source>the token file %1 is not a plain file</source>
        <translation>トークンファイル %1 は通常のファイルではありません</translation>
    </message>
    <message>
        <source>the token file %1 is larger than %2 bytes</source>
        <translation>トークンファイル %1 が %2 バイトを超えています</translation>
    </message>
    <message>
        <source>cannot read the token file %1: %2</source>
        <translation>トークンファイル %1 を読めません: %2</translation>
    </message>
    <message>
        <source>the token file %1 must hold one token of printable characters, without blanks, on one line</source>
        <translation>トークンファイル %1 には、空白を含まない印字可能文字のトークンを 1 行に 1 つだけ書いてください</translation>
    </message>
    <message>
        <source>the token in %1 is shorter than %2 characters</source>
        <translation>%1 のトークンが %2 文字より短いです</translation>
    </message>
</context>
<context>
    <name>StatusPageLink</name>
    <message>
        <source>No status page: STATUS_HTTP_PORT &quot;%1&quot; is not a port number.</source>
        <translation>状況ページなし: STATUS_HTTP_PORT「%1」はポート番号ではありません。</translation>
    </message>
    <message>
        <source>No status page: STATUS_HTTP_ADDRESS &quot;%1&quot; is not an IP address.</source>
        <translation>状況ページなし: STATUS_HTTP_ADDRESS「%1」は IP アドレスではありません。</translation>
    </message>
    <message>
        <source>No status page: %1.</source>
        <translation>状況ページなし: %1。</translation>
    </message>
    <message>
        <source>No status page: cannot listen on %1 port %2: %3.</source>
        <translation>状況ページなし: %1 のポート %2 で待ち受けできません: %3。</translation>
    </message>
    <message>
        <source>Status page at http://%1:%2/ (read-only; open it once with ?token= and the token of the token file).</source>
        <translation>状況ページ: http://%1:%2/（閲覧専用。最初に ?token= とトークンファイルのトークンを付けて開いてください）。</translation>
    </message>
</context>
<context>
    <name>StatusServer</name>
    <message>
        <source>no token</source>
        <translation>トークンがありません</translation>
    </message>
    <message>
        <source>en</source>
        <comment>language tag of the status page</comment>
        <translation>ja</translation>
    </message>
    <message>
        <source>Tolvane status</source>
        <translation>Tolvane 実行状況</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>待機中</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>実行中</translation>
    </message>
    <message>
        <source>Waiting for the operator</source>
        <translation>オペレーター待ち</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>Current line</source>
        <translation>現在の行</translation>
    </message>
    <message>
        <source>No line is running.</source>
        <translation>実行中の行はありません。</translation>
    </message>
    <message>
        <source>Stage</source>
        <translation>段階</translation>
    </message>
    <message>
        <source>%1 of %2 lines done</source>
        <translation>%2 行中 %1 行完了</translation>
    </message>
    <message>
        <source>about %1 left, done at %2</source>
        <translation>残り約 %1、%2 に終了予定</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>スケジュール</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>ログ</translation>
    </message>
    <message>
        <source>Status flags</source>
        <translation>状態フラグ</translation>
    </message>
    <message>
        <source>Relay</source>
        <translation>Orvel</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>接続済み</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>接続中</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>番号</translation>
    </message>
    <message>
        <source>Holder</source>
        <translation>ホルダー</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>試料</translation>
    </message>
    <message>
        <source>Element-Edge</source>
        <translation>元素-吸収端</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>スキャン</translation>
    </message>
    <message>
        <source>Estimate</source>
        <translation>推定時間</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状態</translation>
    </message>
    <message>
        <source>pending</source>
        <translation>未実行</translation>
    </message>
    <message>
        <source>running</source>
        <translation>実行中</translation>
    </message>
    <message>
        <source>done</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>対象外</translation>
    </message>
    <message>
        <source>Run journal (CSV)</source>
        <translation>実行記録（CSV）</translation>
    </message>
    <message>
        <source>Updated %1</source>
        <translation>%1 更新</translation>
    </message>
    <message>
        <source>Tolvane has not answered since %1.</source>
        <translation>Tolvane から %1 以降応答がありません。</translation>
    </message>
    <message>
        <source>Access refused: open the page again with its token.</source>
        <translation>アクセスが拒否されました。トークンを付けてページを開き直してください。</translation>
    </message>
    <message>
        <source>Tolvane %1</source>
        <translation>Tolvane %1</translation>
    </message>
</context>
<context>
    <name>UnattendedRun</name>
    <message>
        <source>Stop After This Line</source>
        <translation>この行の後で停止</translation>
    </message>
    <message>
        <source>Skip failed lines</source>
        <translation>失敗した行を飛ばす</translation>
    </message>
    <message>
        <source>Finish By</source>
        <translation>終了期限</translation>
    </message>
    <message>
        <source>hh:mm</source>
        <translation>hh:mm</translation>
    </message>
    <message>
        <source>Lines that would end after this clock time are not started.</source>
        <translation>この時刻より後に終わる見込みの行は開始しません。</translation>
    </message>
    <message>
        <source>The run will end after line %1.</source>
        <translation>%1 行目の後で実行を終了します。</translation>
    </message>
    <message>
        <source>The run goes on after line %1.</source>
        <translation>%1 行目の後も実行を続けます。</translation>
    </message>
    <message>
        <source>ON_LINE_FAILURE must be &quot;stop&quot; or &quot;skip&quot;, not &quot;%1&quot;; failed lines stop the run.</source>
        <translation>ON_LINE_FAILURE は「stop」か「skip」でなければなりません（「%1」は不可）。失敗した行で実行を中止します。</translation>
    </message>
    <message>
        <source>LINE_TIMEOUT_FACTOR must be a number of 0 or more, not &quot;%1&quot;; lines have no time limit.</source>
        <translation>LINE_TIMEOUT_FACTOR は 0 以上の数でなければなりません（「%1」は不可）。行の制限時間は設けません。</translation>
    </message>
    <message>
        <source>line %1 did not end within %2 (%3 x its estimated %4)</source>
        <translation>%1 行目が %2 以内に終わりませんでした（推定 %4 の %3 倍）</translation>
    </message>
    <message>
        <source>The run will resume with line %1 once Orvel and %2 are ready again.</source>
        <translation>Orvel と %2 が再び使用可能になったら %1 行目から実行を再開します。</translation>
    </message>
    <message>
        <source>Resuming the run with line %1 from its beginning.</source>
        <translation>%1 行目の最初から実行を再開します。</translation>
    </message>
    <message>
        <source>resumed by itself after the relay connection came back</source>
        <translation>Orvel との接続の回復後に自動で再開</translation>
    </message>
    <message>
        <source>The run could not be resumed: %1</source>
        <translation>実行を再開できませんでした: %1</translation>
    </message>
    <message>
        <source>The previous run of the program ended while line %1 was running (started %2, data file %3): the program was closed or crashed.</source>
        <translation>前回の実行は %1 行目の実行中に終わりました（開始 %2、データファイル %3）。プログラムが終了されたか、異常終了しました。</translation>
    </message>
    <message>
        <source>No autosaved schedule of that run was found.</source>
        <translation>その実行の自動保存スケジュールが見つかりません。</translation>
    </message>
    <message>
        <source>Tolvane / Recovery</source>
        <translation>Tolvane / 復旧</translation>
    </message>
    <message>
        <source>The previous run ended while line %1 was running.
Load its autosaved schedule (%2) with line %1 selected for Resume &quot;This(here)&quot;?
Nothing starts until you press Resume.</source>
        <translation>前回の実行は %1 行目の実行中に終わりました。
自動保存されたスケジュール（%2）を読み込み、%1 行目を「現在の行から」で再開できるよう選びますか？
「再開」を押すまで何も開始しません。</translation>
    </message>
    <message>
        <source>resumed after the program&apos;s previous run ended during this line</source>
        <translation>前回の実行がこの行の途中で終わった後に再開</translation>
    </message>
    <message>
        <source>Line %1 is selected: press Resume (&quot;This(here)&quot;) to measure it again and go on.</source>
        <translation>%1 行目を選びました。「再開」（「現在の行から」）を押すとこの行を測定し直して続けます。</translation>
    </message>
    <message>
        <source>The recovered schedule has no line %1.</source>
        <translation>復旧したスケジュールに %1 行目はありません。</translation>
    </message>
    <message>
        <source>resumed by itself after %1 came back to the relay</source>
        <translation>%1 が Orvel に戻った後に自動で再開</translation>
    </message>
    <message>
        <source>%1 left the relay during line %2.</source>
        <translation>%1 が %2 行目の実行中に Orvel から離れました。</translation>
    </message>
</context>
</TS>
