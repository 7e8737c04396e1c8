pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Nuvrela.Theme

// The menu a right click on a page opens. `show` lists the entries that fit
// what was clicked; choosing one reports its action name.
Menu {
    id: root

    signal chosen(string action)

    // `entries`: objects { action, label, enabled } and, between groups, the
    // string "-".
    function show(entries, x, y) {
        while (count > 0)
            takeItem(0).destroy();
        for (const entry of entries) {
            if (entry === "-")
                addItem(separatorComponent.createObject(root));
            else
                addItem(entryComponent.createObject(root, { actionName: entry.action, text: entry.label,
                                                            enabled: entry.enabled !== false }));
        }
        popup(x, y);
    }

    objectName: "pageContextMenu"
    padding: 6
    implicitWidth: 220

    background: Rectangle {
        implicitWidth: 220
        radius: 12
        color: "#F20F172A"
        border.width: 1
        border.color: AppTheme.glassBorder
    }

    Component {
        id: entryComponent

        MenuItem {
            id: entry

            required property string actionName

            objectName: "contextEntry:" + actionName
            implicitHeight: 32
            onTriggered: root.chosen(actionName)

            contentItem: Text {
                leftPadding: 10
                text: entry.text
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                color: entry.enabled ? AppTheme.text : AppTheme.dimText
                font.pixelSize: 13
            }
            background: Rectangle {
                radius: 8
                color: entry.highlighted ? "#1AFFFFFF" : "transparent"
            }
        }
    }

    Component {
        id: separatorComponent

        MenuSeparator {
            contentItem: Rectangle {
                implicitHeight: 1
                color: AppTheme.glassBorder
            }
        }
    }
}
